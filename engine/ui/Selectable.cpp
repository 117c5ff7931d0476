// Pointer state and state colours of buttons and sliders.
#include "engine/ui/Selectable.h"

#include "engine/core/Register.h"

#include <algorithm>

namespace nc::ui {

// Counts hovering and pressing pointers, so one finger leaving does not end another's state, and
// Tint picks the colour: disabled, pressed, highlighted, then normal. OnDisable clears the counts;
// an exit or release arriving later stops at zero.
void Selectable::PointerEnter(const UiPointer&) {
    ++hovers_;
    onPointerEnter.Invoke();
}

void Selectable::PointerExit(const UiPointer&) {
    hovers_ = std::max(0, hovers_ - 1);
    onPointerExit.Invoke();
}

void Selectable::PointerDown(const UiPointer&) {
    ++presses_;
    onPointerDown.Invoke();
}

void Selectable::PointerUp(const UiPointer&, bool inside) {
    presses_ = std::max(0, presses_ - 1);
    onPointerUp.Invoke();
    // Checked after onPointerUp, whose handlers may have disabled the widget.
    if (inside && TakesPointer()) Clicked();
}

void Selectable::OnDisable() {
    hovers_ = 0;
    presses_ = 0;
    focused_ = false;
}

Color Selectable::Tint() const {
    if (!interactable) return disabledColor;
    if (presses_ > 0) return pressedColor;
    if (hovers_ > 0 || focused_) return highlightedColor;
    return normalColor;
}

NC_COMPONENT(Selectable)

}  // namespace nc::ui
