// The input module: frame edges first, then every device in the order it was added.
#include "engine/input/InputModule.h"

namespace nc {

InputModule::InputModule() = default;
InputModule::~InputModule() = default;

void InputModule::AddDevice(std::unique_ptr<InputDevice> device) {
    devices_.push_back(std::move(device));
}

void InputModule::Attach(Engine& engine) {
    engine_ = &engine;
    input_ = std::make_unique<Input>(engine.Context().time);
    engine.Context().Provide<Input>(input_.get());
    engine.Schedule(Stage::Input, [this] {
        InputFeed feed(*input_);
        feed.BeginFrame();
        for (auto& device : devices_) device->Poll(feed, *engine_);
    });
    engine.Schedule(Stage::PhysicsStepEnd, [this] { InputFeed(*input_).AfterPhysicsStep(); });
}

}  // namespace nc
