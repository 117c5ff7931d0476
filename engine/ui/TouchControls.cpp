// The on-screen controls.
#include "engine/ui/TouchControls.h"

#include "engine/core/Context.h"
#include "engine/core/Register.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/MovableControl.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace nc {
// Pointer events become state here: the stick keeps a vector in `value`, the look zone sums motion
// until TakeLook collects it, and a button sets its action in Input itself when its pressed state
// changes. Disabling the stick, the look zone or a button drops what it held. The names stand in
// the order of TouchAction's enumerators.
inline constexpr const char* kTouchActionNames[] = {"none", "sprint", "jump", "interact"};
template <>
struct Codec<ui::TouchAction> : NamedEnumCodec<ui::TouchAction, kTouchActionNames, 4> {};
}  // namespace nc

namespace nc::ui {

void TouchControls::OnCreate() {
    if (!editing) return;
    for (MovableControl* control : Controls())
        if (control->editFrame) control->editFrame->SetActive(true);
}

std::vector<MovableControl*> TouchControls::Controls() const {
    std::vector<MovableControl*> controls;
    for (Transform* child : GetTransform().Children())
        if (auto* control = child->Owner().GetComponent<MovableControl>()) controls.push_back(control);
    return controls;
}

// The canvas goes, not the controls: the game shows and hides single controls (the move stick while
// sprinting) and must not bring them onto a screen that shows none.
void TouchControls::SetShown(bool shown) {
    if (Canvas* canvas = GetComponent<Canvas>(); canvas && canvas->Enabled() != shown)
        canvas->SetEnabled(shown);
}

void TouchStick::PointerDown(const UiPointer& pointer) {
    // The newest finger takes the stick over; an earlier one's drags and release then fail the id
    // checks.
    pointer_ = pointer.id;
    Follow(pointer);
}

void TouchStick::PointerDrag(const UiPointer& pointer) {
    if (pointer_ == pointer.id) Follow(pointer);
}

void TouchStick::PointerUp(const UiPointer& pointer, bool) {
    if (pointer_ != pointer.id) return;
    pointer_.reset();
    value = {};
}

void TouchStick::OnDisable() {
    pointer_.reset();
    value = {};
}

void TouchStick::Follow(const UiPointer& pointer) {
    // Screen pixels for a full push: radius 110 at scale 2 gives 220, so a finger 110 pixels right
    // of the centre yields x 0.5. The floor of 1 keeps the divisions below off zero.
    const float reach = std::max(radius * pointer.scale, 1.0f);
    const Vec2 center = pointer.rect.Center();
    Vec2 v{(pointer.position.x - center.x) / reach, (center.y - pointer.position.y) / reach};
    const float length = v.Length();
    if (length > 1.0f) v = v * (1.0f / length);
    // The dead zone cuts without rescaling: at 0.1, a length of 0.09 gives zero and 0.1 stays 0.1.
    value = length < deadZone ? Vec2{} : v;
}

void TouchStick::BeforeLayout() {
    // `value` has y up and the offset y down, hence the sign; a released stick puts the knob back
    // at zero offset.
    if (knob) knob->offset = {value.x * radius, -value.y * radius};
}

void TouchLookZone::PointerDrag(const UiPointer& pointer) {
    if (!held_ || pointer.scale <= 0.0f) return;
    // Dividing by the scale makes the turn independent of resolution: 20 pixels at scale 2 and
    // sensitivity 0.15 add 1.5.
    pending_ = pending_ + pointer.delta * (sensitivity / pointer.scale);
}

void TouchLookZone::OnDisable() {
    held_ = false;
    pending_ = {};
}

Vec2 TouchLookZone::TakeLook() {
    look = pending_;
    // Emptied on taking, so a second call with no drag between returns zero and overwrites `look`
    // with it.
    pending_ = {};
    return look;
}

void TouchButton::PointerDown(const UiPointer& pointer) {
    Button::PointerDown(pointer);
    Hold(true);
}

void TouchButton::PointerUp(const UiPointer& pointer, bool inside) {
    Hold(false);
    Button::PointerUp(pointer, inside);
}

void TouchButton::OnDisable() {
    Hold(false);
    Button::OnDisable();
}

void TouchButton::Hold(bool down) {
    // Repeats stop here, so disabling a button already released sends Input nothing.
    if (pressed == down) return;
    pressed = down;
    if (action == TouchAction::None) return;
    if (Input* input = Context().Find<Input>()) {
        const ActionButton button = action == TouchAction::Sprint ? ActionButton::Sprint
                                    : action == TouchAction::Jump ? ActionButton::Jump
                                                                  : ActionButton::Interact;
        InputFeed(*input).SetActionButton(button, down);
    }
}

NC_COMPONENT(TouchControls)
NC_COMPONENT(TouchStick)
NC_COMPONENT(TouchLookZone)
NC_COMPONENT(TouchButton, NC_BASE(Button))

}  // namespace nc::ui
