// A key or gamepad button that does what an on-screen button does, for players without a touch
// screen: each press calls its bound operations, while its object is active. Naming an action makes
// the press go through the binding map, so that remapping the action moves the shortcut too; its
// key and button are then the action's defaults, when no one has defined it before.
#pragma once

#include "engine/core/Events.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"

#include <optional>
#include <string>

namespace nc::ui {

class KeyShortcut : public Component {
    NC_COMPONENT_BODY(KeyShortcut)
public:
    NC_FIELD(std::string, action);         // a binding map action: "pause", "hint"; empty for none
    NC_FIELD(std::string, key);            // a key name as the input scripts write it: "tab", "n"
    NC_FIELD(std::string, gamepadButton);  // "back", "y", "dpad up"; empty for none
    NC_FIELD(EventList, onPress);

    void OnCreate() override;
    void Tick() override;

private:
    std::optional<Key> key_;
    std::optional<GamepadButton> button_;
};

}  // namespace nc::ui
