// Moving, resizing and pinching a touch control while the controls are laid out.
#include "engine/ui/TouchLayoutHandle.h"

#include "engine/core/Register.h"
#include "engine/ui/MovableControl.h"

#include <algorithm>

namespace nc::ui {

NC_COMPONENT(TouchLayoutHandle)

namespace {

// Closer than this, two fingers give no steady ratio to pinch by.
constexpr float kMinPinchSpan = 8.0f;

Vec2 Midpoint(Vec2 a, Vec2 b) {
    return (a + b) * 0.5f;
}

}  // namespace

void TouchLayoutHandle::PointerDown(const UiPointer& pointer) {
    if (!control || fingers_.size() >= 2) return;
    if (fingers_.empty()) before_ = control->Placement();
    fingers_.push_back({pointer.id, pointer.position, pointer.position});
    Restart();
}

void TouchLayoutHandle::PointerDrag(const UiPointer& pointer) {
    auto finger =
        std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == pointer.id; });
    if (!control || finger == fingers_.end()) return;
    finger->now = pointer.position;
    control->Place(Follow());
}

void TouchLayoutHandle::PointerUp(const UiPointer& pointer, bool) {
    const auto gone = std::erase_if(fingers_, [&](const Finger& f) { return f.id == pointer.id; });
    if (!control || gone == 0) return;
    if (fingers_.empty()) return control->Commit();
    Restart();
}

// The editor closed under a finger: a move the player did not finish is undone, so the layout shown
// is always the one kept.
void TouchLayoutHandle::OnDisable() {
    if (fingers_.empty()) return;
    fingers_.clear();
    if (control) control->SetPlacement(before_);
}

void TouchLayoutHandle::Restart() {
    start_ = control->Current();
    for (Finger& f : fingers_) f.start = f.now;
}

TouchPlacement TouchLayoutHandle::Follow() const {
    const Vec2 screen = control->Screen();
    TouchPlacement p = start_;
    if (fingers_.size() == 2) {
        const float before = (fingers_[0].start - fingers_[1].start).Length();
        const float after = (fingers_[0].now - fingers_[1].now).Length();
        if (before >= kMinPinchSpan) p.scale = start_.scale * (after / before);
        const Vec2 moved =
            Midpoint(fingers_[0].now, fingers_[1].now) - Midpoint(fingers_[0].start, fingers_[1].start);
        p.center = start_.center + Vec2{moved.x / screen.x, moved.y / screen.y};
        return p;
    }
    const Vec2 moved = fingers_[0].now - fingers_[0].start;
    if (!resize) {
        p.center = start_.center + Vec2{moved.x / screen.x, moved.y / screen.y};
        return p;
    }
    // The corner: the size follows the finger from the top left corner, which stays put unless the
    // screen's edge moves it.
    const UiRect from = control->RectAt(start_);
    if (from.width <= 0.0f || from.height <= 0.0f) return p;
    p.scale = {start_.scale.x * std::max(from.width + moved.x, 1.0f) / from.width,
               start_.scale.y * std::max(from.height + moved.y, 1.0f) / from.height};
    if (control->keepAspect) p.scale.x = p.scale.y = std::max(p.scale.x, p.scale.y);
    p = control->Clamped(p);
    const UiRect to = control->RectAt(p);
    p.center = {(from.x + to.width * 0.5f) / screen.x, (from.y + to.height * 0.5f) / screen.y};
    return p;
}

}  // namespace nc::ui
