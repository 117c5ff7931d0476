// Reading a shortcut's names once, and its presses every frame.
#include "engine/ui/KeyShortcut.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"

namespace nc::ui {

NC_COMPONENT(KeyShortcut)

void KeyShortcut::OnCreate() {
    key_ = key.empty() ? std::nullopt : KeyFromName(key);
    button_ = gamepadButton.empty() ? std::nullopt : GamepadButtonFromName(gamepadButton);
    if (!key.empty() && !key_)
        Log::Error("KeyShortcut on " + Owner().Path() + ": no key called '" + key + "'");
    if (!gamepadButton.empty() && !button_)
        Log::Error("KeyShortcut on " + Owner().Path() + ": no gamepad button called '" + gamepadButton + "'");
}

void KeyShortcut::Tick() {
    const Input* input = Context().Find<Input>();
    if (!input) return;
    if ((key_ && input->GetKeyDown(*key_)) || (button_ && input->GetGamepadButtonDown(*button_)))
        onPress.Invoke();
}

}  // namespace nc::ui
