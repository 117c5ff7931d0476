// The input-action dispatcher: once a frame, after every device and the on-screen controls have
// written the input state, each active listener hears the actions' current values.
#pragma once

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

namespace nc {

// The hook: a component implementing this receives the input actions every frame.
class InputActionListener {
public:
    virtual ~InputActionListener() = default;
    virtual void OnInputActions(const Input& input) = 0;
};

// Dispatches in the input stage; add it after every module that writes input (devices, interface,
// ads), so that listeners hear what they wrote this frame.
class InputActionDispatcher final : public EngineModule {
public:
    void Attach(Engine& engine) override;
};

}  // namespace nc
