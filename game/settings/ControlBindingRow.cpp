// Defining a game action from its row's defaults.
#include "game/settings/ControlBindingRow.h"

#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/input/InputBindings.h"

namespace nc {

// Translates the row's default key and button names into one binding and hands it to the binding
// map under the row's action.
NC_COMPONENT(ControlBindingRow)

void ControlBindingRow::DefineAction(InputBindings& bindings) const {
    // A row without defaults defines nothing and leaves its action to the engine.
    if (key.empty() && gamepadButton.empty()) return;
    Binding defaults;
    if (!key.empty()) {
        if (const auto k = KeyFromName(key))
            defaults.keys.push_back(*k);
        else
            Log::Error("ControlBindingRow on " + Owner().Path() + ": no key called '" + key + "'");
    }
    if (!gamepadButton.empty()) {
        if (const auto b = GamepadButtonFromName(gamepadButton))
            defaults.buttons.push_back(*b);
        else
            Log::Error("ControlBindingRow on " + Owner().Path() + ": no gamepad button called '" +
                       gamepadButton + "'");
    }
    // A name that was not recognised is logged but does not stop the definition: "h" with a
    // misspelt button still defines the action with the key alone.
    bindings.Define(action, defaults);
}

}  // namespace nc
