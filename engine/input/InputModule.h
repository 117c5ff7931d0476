// The input module: polls its devices into the input state at the start of every frame.
#pragma once

#include "engine/core/Engine.h"

#include <memory>
#include <vector>

namespace nc {

// A source of input: the SDL window's events, or an input script.
class InputDevice {
public:
    virtual ~InputDevice() = default;
    virtual void Poll() = 0;  // writes this frame's events through InputFeed
};

class InputModule : public EngineModule {
public:
    InputModule();
    ~InputModule() override;
    void AddDevice(std::unique_ptr<InputDevice> device);

    void PollInput() override;
    void AfterPhysicsStep() override;

private:
    std::vector<std::unique_ptr<InputDevice>> devices_;
};

}  // namespace nc
