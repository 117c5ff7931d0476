// Dispatching the input actions to the active scene's listeners.
#include "engine/input/InputActions.h"

namespace nc {

void InputActionDispatcher::Attach(Engine& engine) {
    engine.Schedule(Stage::Input, [&engine] {
        Scene* scene = engine.ActiveScene();
        const Input* input = engine.Context().Find<Input>();
        if (!scene || !input) return;
        for (InputActionListener* listener : scene->Active<InputActionListener>()) listener->OnInputActions(*input);
    });
}

}  // namespace nc
