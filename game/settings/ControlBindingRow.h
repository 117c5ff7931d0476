// One row of the controls page: the action it remaps, the action's defaults when the engine does
// not define it, and the labels that show its key and gamepad button.
#pragma once

#include "engine/core/Object.h"
#include "engine/ui/TextLabel.h"

#include <string>

namespace nc {

class InputBindings;

class ControlBindingRow : public Component {
    NC_COMPONENT_BODY(ControlBindingRow)
public:
    NC_FIELD(std::string, action);         // a binding map action: "jump", "hint"
    NC_FIELD(std::string, labelKey);       // the translation key of the action's name
    NC_FIELD(std::string, key);            // default key of a game action ("h"); empty for none
    NC_FIELD(std::string, gamepadButton);  // default gamepad button of a game action ("y")
    NC_FIELD(ui::TextLabel*, keyText) = nullptr;
    NC_FIELD(ui::TextLabel*, buttonText) = nullptr;

    // Defines a game action with the row's defaults, so the page can remap it in every scene,
    // including those without the action's own shortcut. The page's manager calls it at its start,
    // as the rows sit on a page that is not shown yet.
    void DefineAction(InputBindings& bindings) const;
};

}  // namespace nc
