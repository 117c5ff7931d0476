// Interface events: the calls a button click, slider change or animation event makes, bound to
// their targets and checked when the scene loads.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace nc {

class Component;

// An operation bound to its argument, called on its target.
using Invoker = std::function<void(Component&)>;

struct EventCall {
    Component* target = nullptr;
    std::string typeName;
    std::string opName;
    std::string arg;  // the argument as written (JSON text), so that the harness can find a call by it
    Invoker invoke;
};

class EventList {
public:
    void Invoke() const;
    const std::vector<EventCall>& Calls() const { return calls_; }
    void Add(EventCall call) { calls_.push_back(std::move(call)); }

private:
    std::vector<EventCall> calls_;
};

}  // namespace nc
