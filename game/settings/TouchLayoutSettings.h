// The touch layout in the preference store: on the root of the touch controls, it lays out every
// scene's controls from the store when they are made, keeps what the player moves, and resets.
#pragma once

#include "engine/core/Object.h"
#include "engine/ui/TouchLayout.h"

#include <string>

namespace nc {

namespace ui {
class MovableControl;
}

class TouchLayoutSettings : public Component, public ui::TouchLayoutListener {
    NC_COMPONENT_BODY(TouchLayoutSettings)
public:
    // touch.ID.x and touch.ID.y: the centre as a share of the screen; touch.ID.w and touch.ID.h: the
    // width and height as multiples of the default. Only a moved control has keys.
    static std::string Key(const std::string& control, char part);

    void OnCreate() override;
    void TouchLayoutChanged(const std::string& control) override;
    void ResetLayout();  // every control back to its default, its keys gone

private:
    void Load(const ui::MovableControl& control, ui::TouchLayout& layout) const;
};

}  // namespace nc
