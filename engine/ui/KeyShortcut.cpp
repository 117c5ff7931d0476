// Reading a shortcut's names once, and its presses every frame.
#include "engine/ui/KeyShortcut.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/input/InputBindings.h"

namespace nc::ui {

// Turns the configured names into key and button codes once, at creation, then polls the input
// each tick and invokes onPress on a fresh press. With an action set, the codes only serve as
// defaults for the binding map, and Tick asks the map alone.
NC_COMPONENT(KeyShortcut)

void KeyShortcut::OnCreate() {
    key_ = key.empty() ? std::nullopt : KeyFromName(key);
    button_ = gamepadButton.empty() ? std::nullopt : GamepadButtonFromName(gamepadButton);
    // An unknown name is logged and leaves its code empty; the other input still works.
    if (!key.empty() && !key_)
        Log::Error("KeyShortcut on " + Owner().Path() + ": no key called '" + key + "'");
    if (!gamepadButton.empty() && !button_)
        Log::Error("KeyShortcut on " + Owner().Path() + ": no gamepad button called '" + gamepadButton + "'");
    if (action.empty()) return;
    if (Input* input = Context().Find<Input>()) {
        Binding defaults;
        if (key_) defaults.keys.push_back(*key_);
        if (button_) defaults.buttons.push_back(*button_);
        input->Bindings().Define(action, defaults);
    }
}

void KeyShortcut::Tick() {
    const Input* input = Context().Find<Input>();
    // Without an Input in the context the shortcut stays silent.
    if (!input) return;
    const bool pressed = action.empty() ? (key_ && input->GetKeyDown(*key_)) ||
                                              (button_ && input->GetGamepadButtonDown(*button_))
                                        : input->Bindings().Down(*input, action);
    if (pressed) onPress.Invoke();
}

}  // namespace nc::ui
