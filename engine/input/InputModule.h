// The input module: polls its devices into the input state at the start of every frame.
#pragma once

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

#include <memory>
#include <vector>

namespace nc {

// A source of input: the SDL window's events, or an input script.
class InputDevice {
public:
    virtual ~InputDevice() = default;
    virtual void Poll(InputFeed& feed, Engine& engine) = 0;  // writes this frame's events
};

// Owns the engine's input state and provides it to components (Context().Get<Input>()).
class InputModule : public EngineModule {
public:
    InputModule();
    ~InputModule() override;
    void AddDevice(std::unique_ptr<InputDevice> device);
    // Polls the devices in the input stage; the presses a physics step saw are spent at its end.
    void Attach(Engine& engine) override;
    Input& State() { return *input_; }

private:
    Engine* engine_ = nullptr;
    std::unique_ptr<Input> input_;
    std::vector<std::unique_ptr<InputDevice>> devices_;
};

}  // namespace nc
