// The touch layout and its clamping.
#include "engine/ui/TouchLayout.h"

#include <algorithm>
#include <limits>

namespace nc::ui {

namespace {

// The largest scale at which `unit` pixels still fit in `screen` pixels.
float FitScale(float unit, float screen) {
    return unit > 0.0f ? screen / unit : std::numeric_limits<float>::max();
}

float ClampCenter(float center, float size, float screen) {
    const float half = std::min(size / screen, 1.0f) * 0.5f;
    return std::clamp(center, half, 1.0f - half);
}

}  // namespace

TouchPlacement ClampPlacement(TouchPlacement p, Vec2 unit, Vec2 screen, bool keepAspect) {
    if (keepAspect) p.scale.y = p.scale.x;
    // The size limits hold even on a screen too small for half a control, so a stored layout is always
    // one the store accepts back.
    p.scale.x = std::clamp(std::min(p.scale.x, FitScale(unit.x, screen.x)), kTouchMinScale, kTouchMaxScale);
    p.scale.y = std::clamp(std::min(p.scale.y, FitScale(unit.y, screen.y)), kTouchMinScale, kTouchMaxScale);
    if (keepAspect) p.scale.x = p.scale.y = std::min(p.scale.x, p.scale.y);
    p.center.x = ClampCenter(p.center.x, unit.x * p.scale.x, screen.x);
    p.center.y = ClampCenter(p.center.y, unit.y * p.scale.y, screen.y);
    return p;
}

const TouchPlacement* TouchLayout::Find(std::string_view control) const {
    auto found = placements_.find(control);
    return found == placements_.end() ? nullptr : &found->second;
}

void TouchLayout::Set(const std::string& control, TouchPlacement placement) {
    placements_[control] = placement;
}

void TouchLayout::Clear(std::string_view control) {
    if (auto found = placements_.find(control); found != placements_.end()) placements_.erase(found);
}

}  // namespace nc::ui
