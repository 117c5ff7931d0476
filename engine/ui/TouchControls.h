// On-screen controls for touch screens: a move stick, a look zone and buttons that hold the input
// actions, all shown only once the device has seen a touch (or is a touch device).
#pragma once

#include "engine/core/CodecFwd.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiLayoutListener.h"

#include <optional>
#include <vector>

namespace nc::ui {

class RectTransform;

class MovableControl;

// On the root of the touch controls: its children are shown exactly while touch is in use. Controls
// being laid out are always shown, each under its frame, which takes every pointer: none of them
// feeds the input.
class TouchControls : public Component {
    NC_COMPONENT_BODY(TouchControls)
public:
    NC_FIELD(bool, editing) = false;

    void OnCreate() override;
    void SetShown(bool shown);
    // Its children that the player may move.
    std::vector<MovableControl*> Controls() const;
};

// Drag inside it to move: the offset from its centre, up to `radius` reference pixels, is the move
// vector (x right, y forward), held in the input's move action while the finger stays down.
class TouchStick : public Component, public UiPointerHandler, public UiLayoutListener {
    NC_COMPONENT_BODY(TouchStick)
public:
    NC_FIELD(float, radius) = 110.0f;
    NC_FIELD(float, deadZone) = 0.1f;          // share of the radius that moves nothing
    NC_FIELD(RectTransform*, knob) = nullptr;  // follows the finger
    NC_FIELD(Vec2, value){0.0f, 0.0f};         // read-only: the current move vector

    void PointerDown(const UiPointer& pointer) override;
    void PointerDrag(const UiPointer& pointer) override;
    void PointerUp(const UiPointer&, bool) override;
    void BeforeLayout() override;
    void OnDisable() override;
    bool Held() const { return pointer_.has_value(); }

private:
    void Follow(const UiPointer& pointer);
    std::optional<std::int64_t> pointer_;
};

// Drag inside it to look: each frame's motion in reference pixels times `sensitivity` degrees is
// added to the input's look action (x turns right, y tilts the view down).
class TouchLookZone : public Component, public UiPointerHandler {
    NC_COMPONENT_BODY(TouchLookZone)
public:
    NC_FIELD(float, sensitivity) = 0.15f;
    NC_FIELD(Vec2, look){0.0f, 0.0f};  // read-only: this frame's look

    void PointerDown(const UiPointer&) override { held_ = true; }
    void PointerDrag(const UiPointer& pointer) override;
    void PointerUp(const UiPointer&, bool) override { held_ = false; }
    void OnDisable() override;
    // The look gathered since the last call.
    Vec2 TakeLook();

private:
    bool held_ = false;
    Vec2 pending_{};
};

enum class TouchAction { None, Sprint, Jump, Interact };

// A button that reports pressed and released through its down and up events, and holds an input
// action while pressed when it names one. Not a focus stop: keys have their own controls.
class TouchButton : public Button {
    NC_COMPONENT_BODY(TouchButton)
public:
    NC_FIELD(TouchAction, action) = TouchAction::None;
    NC_FIELD(bool, pressed) = false;  // read-only

    void PointerDown(const UiPointer& pointer) override;
    void PointerUp(const UiPointer& pointer, bool inside) override;
    void OnDisable() override;
    bool Navigable() const override { return false; }

private:
    void Hold(bool down);
};

}  // namespace nc::ui

namespace nc {
template <>
struct Codec<ui::TouchAction>;
}  // namespace nc
