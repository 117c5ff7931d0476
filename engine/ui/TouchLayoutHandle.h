// What the player grabs to lay out a touch control: dragging the control's frame moves it, dragging
// its corner resizes it, and two fingers on the frame pinch it larger or smaller while moving it.
#pragma once

#include "engine/core/Object.h"
#include "engine/ui/TouchLayout.h"
#include "engine/ui/UiDraw.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace nc::ui {

class MovableControl;

class TouchLayoutHandle : public Component, public UiPointerHandler {
    NC_COMPONENT_BODY(TouchLayoutHandle)
public:
    NC_FIELD(MovableControl*, control) = nullptr;
    NC_FIELD(bool, resize) = false;  // the corner: its top left corner stays where it is

    void PointerDown(const UiPointer& pointer) override;
    void PointerDrag(const UiPointer& pointer) override;
    void PointerUp(const UiPointer& pointer, bool inside) override;
    void OnDisable() override;

private:
    struct Finger {
        std::int64_t id = 0;
        Vec2 start{}, now{};
    };
    void Restart();  // a finger came or went: the gesture goes on from where the control is
    TouchPlacement Follow() const;

    std::vector<Finger> fingers_;
    TouchPlacement start_{};
    std::optional<TouchPlacement> before_;  // the layout's, when the first finger came down
};

}  // namespace nc::ui
