// Sliders.
#include "engine/ui/Slider.h"

#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace nc::ui {

void Slider::OnCreate() {
    value = Constrain(value);
    announced_ = value;
    created_ = true;
}

float Slider::Constrain(float v) const {
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers)
        v = std::round(v);
    else if (step > 0.0f)
        v = lo + std::round((v - lo) / step) * step;
    return std::clamp(v, lo, hi);
}

void Slider::SetValue(float v) {
    // A slider on a page not shown yet has not been created: the value it was given is the one its
    // listeners know, so moving it to the same value says nothing.
    if (!created_) {
        announced_ = Constrain(value);
        created_ = true;
    }
    value = Constrain(v);
    Announce();
}

// A handler that sets the value again (clamping it, say) is announced after the current call
// returns, not inside it; handlers that never settle are cut off rather than looping for ever.
void Slider::Announce() {
    if (announcing_) return;
    announcing_ = true;
    for (int round = 0; value != announced_; ++round) {
        if (round == kMaxAnnounceRounds) {
            Log::Error("ui: " + Owner().Path() + ": Slider: onValueChanged keeps moving the value; stopped");
            announced_ = value;
            break;
        }
        announced_ = value;
        onValueChanged.Invoke();
    }
    announcing_ = false;
}

float Slider::Normalized() const {
    const float span = maxValue - minValue;
    return span == 0.0f ? 0.0f : std::clamp((value - minValue) / span, 0.0f, 1.0f);
}

void Slider::BeforeLayout() {
    SetValue(value);
    const float t = Normalized();
    if (fillRect) {
        fillRect->anchorMin.x = 0.0f;
        fillRect->anchorMax.x = t;
    }
    if (handleRect) handleRect->anchorMin.x = handleRect->anchorMax.x = t;
}

void Slider::SetFromPointer(const UiPointer& pointer) {
    if (!TakesPointer() || pointer.rect.width <= 0.0f) return;
    const float t = std::clamp((pointer.position.x - pointer.rect.x) / pointer.rect.width, 0.0f, 1.0f);
    SetValue(minValue + (maxValue - minValue) * t);
}

void Slider::PointerDown(const UiPointer& pointer) {
    Selectable::PointerDown(pointer);
    SetFromPointer(pointer);
}

void Slider::PointerDrag(const UiPointer& pointer) {
    SetFromPointer(pointer);
}

bool Slider::Nudge(int direction) {
    if (!interactable) return false;
    const float stride = step > 0.0f ? step : wholeNumbers ? 1.0f : (maxValue - minValue) * 0.1f;
    SetValue(value + stride * static_cast<float>(direction));
    return true;
}

NC_COMPONENT(Slider, NC_BASE(Selectable), NC_OP(SetValue))

}  // namespace nc::ui
