// The input module: frame edges first, then every device in the order it was added.
#include "engine/input/InputModule.h"

#include "engine/input/Input.h"

namespace nc {

// The state is process-wide (the game reads it through statics); a new module starts it clean.
InputModule::InputModule() {
    InputFeed::Reset();
}
InputModule::~InputModule() = default;

void InputModule::AddDevice(std::unique_ptr<InputDevice> device) {
    devices_.push_back(std::move(device));
}

void InputModule::PollInput() {
    InputFeed::BeginFrame();
    for (auto& device : devices_) device->Poll();
}

void InputModule::AfterPhysicsStep() {
    InputFeed::AfterPhysicsStep();
}

}  // namespace nc
