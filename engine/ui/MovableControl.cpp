// Placing a movable control from the touch layout.
#include "engine/ui/MovableControl.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiModule.h"

namespace nc::ui {

// Keeps the authored rectangle from creation and, before each layout, writes either that or the
// stored placement into the RectTransform. Placements hold a centre as a fraction of the screen
// and a scale relative to the authored size, so they carry over between screen sizes. Place and
// SetPlacement change the shared TouchLayout, not the rectangle; BeforeLayout then picks the
// change up. Listeners hear of it only through Commit.
NC_COMPONENT(MovableControl)

void MovableControl::OnCreate() {
    rect_ = GetComponent<RectTransform>();
    SceneObject* parent = Owner().Parent();
    canvas_ = parent ? parent->GetComponent<Canvas>() : nullptr;
    if (!rect_ || !canvas_) {
        Log::Error(
            "ui: " + Owner().Path() +
            ": MovableControl needs a RectTransform and a parent with the controls' Canvas; it stays put");
        // A null rect_ marks the control as unusable: Place and BeforeLayout both do nothing then.
        rect_ = nullptr;
        return;
    }
    // Must be read before BeforeLayout first overwrites the rectangle, since sizes and scales are
    // measured from these values.
    authored_ = rect_->Values();
}

TouchLayout* MovableControl::Layout() const {
    return Context().Find<TouchLayout>();
}

Vec2 MovableControl::Screen() const {
    const UiModule* ui = Context().Find<UiModule>();
    return ui ? ui->ScreenSize() : Vec2{1280.0f, 720.0f};
}

float MovableControl::CanvasScale() const {
    const Vec2 screen = Screen();
    return canvas_ ? canvas_->ScaleFor(screen.x, screen.y) : 1.0f;
}

Vec2 MovableControl::Unit() const {
    const Vec2 screen = Screen();
    const float scale = CanvasScale();
    // Anchors add a share of the screen to the scaled size: a span of 0.5 on 1280 pixels plus 100
    // at scale 1.5 gives 790.
    const Vec2 span = authored_.anchorMax - authored_.anchorMin;
    return {span.x * screen.x + authored_.size.x * scale, span.y * screen.y + authored_.size.y * scale};
}

TouchPlacement MovableControl::Current() const {
    const Vec2 screen = Screen();
    // Clamped on reading, so the stored placement stays as it was even when this screen cannot fit
    // it.
    if (const TouchLayout* layout = Layout())
        if (const TouchPlacement* stored = layout->Find(id)) return Clamped(*stored);
    // The default is the authored centre as a fraction: 320 pixels of 1280 becomes 0.25, at scale
    // 1.
    const Vec2 center = authored_.Place({0.0f, 0.0f, screen.x, screen.y}, CanvasScale()).Center();
    return {{center.x / screen.x, center.y / screen.y}, {1.0f, 1.0f}};
}

UiRect MovableControl::RectAt(const TouchPlacement& placement) const {
    const Vec2 screen = Screen();
    const Vec2 unit = Unit();
    const float width = unit.x * placement.scale.x, height = unit.y * placement.scale.y;
    return {placement.center.x * screen.x - width * 0.5f, placement.center.y * screen.y - height * 0.5f,
            width, height};
}

TouchPlacement MovableControl::Clamped(const TouchPlacement& placement) const {
    return ClampPlacement(placement, Unit(), Screen(), keepAspect);
}

void MovableControl::Place(TouchPlacement placement) {
    if (rect_) SetPlacement(Clamped(placement));
}

std::optional<TouchPlacement> MovableControl::Placement() const {
    const TouchLayout* layout = Layout();
    const TouchPlacement* placed = layout ? layout->Find(id) : nullptr;
    return placed ? std::optional<TouchPlacement>(*placed) : std::nullopt;
}

void MovableControl::SetPlacement(const std::optional<TouchPlacement>& placement) {
    TouchLayout* layout = Layout();
    if (!layout) return;
    if (placement)
        layout->Set(id, *placement);
    else
        layout->Clear(id);
}

void MovableControl::Commit() {
    for (TouchLayoutListener* listener : GetScene().Active<TouchLayoutListener>())
        listener->TouchLayoutChanged(id);
}

// Laid out anew each frame, so a placement changed elsewhere (the pause menu's editor) and a new
// screen size both show at once; without one, the authored place comes back.
void MovableControl::BeforeLayout() {
    if (!rect_) return;
    const TouchLayout* layout = Layout();
    if (!layout || !layout->Find(id)) return rect_->SetValues(authored_);
    // Anchors and size both scale, so the look zone's share of the screen and a button's pixels grow
    // alike; the centre sits on the placement's point.
    const TouchPlacement p = Current();
    // Anchors 0 to 0.5 have a half span of 0.25; at scale 1.5 they reach 0.375 to each side of the
    // centre. The middle pivot and zero offset keep the added size centred there too.
    const Vec2 halfSpan = (authored_.anchorMax - authored_.anchorMin) * 0.5f;
    const Vec2 reach{halfSpan.x * p.scale.x, halfSpan.y * p.scale.y};
    rect_->SetValues({p.center - reach,
                      p.center + reach,
                      {0.5f, 0.5f},
                      {0.0f, 0.0f},
                      {authored_.size.x * p.scale.x, authored_.size.y * p.scale.y}});
}

}  // namespace nc::ui
