// What buttons and sliders share: pointer events, a colour for each state, and keyboard or
// gamepad focus.
#pragma once

#include "engine/core/Events.h"
#include "engine/core/Object.h"
#include "engine/ui/UiDraw.h"

namespace nc::ui {

class Selectable : public Component, public UiPointerHandler {
    NC_COMPONENT_BODY(Selectable)
public:
    NC_FIELD(bool, interactable) = true;
    // Multiply the graphics on this object.
    NC_FIELD(Color, normalColor){1.0f, 1.0f, 1.0f, 1.0f};
    NC_FIELD(Color, highlightedColor){1.0f, 0.85f, 0.8f, 1.0f};  // pointer over it, or focused
    NC_FIELD(Color, pressedColor){0.7f, 0.55f, 0.5f, 1.0f};
    NC_FIELD(Color, disabledColor){0.5f, 0.5f, 0.5f, 0.6f};
    NC_FIELD(EventList, onPointerEnter);
    NC_FIELD(EventList, onPointerExit);
    NC_FIELD(EventList, onPointerDown);
    NC_FIELD(EventList, onPointerUp);

    bool TakesPointer() const override { return interactable && IsActiveAndEnabled(); }
    void PointerEnter(const UiPointer&) override;
    void PointerExit(const UiPointer&) override;
    void PointerDown(const UiPointer&) override;
    void PointerUp(const UiPointer&, bool inside) override;

    Color Tint() const;
    // Focus from keys or a gamepad.
    virtual bool Navigable() const { return true; }
    virtual void Submit() {}
    // Left or right on a focused widget: true when it used the press (a slider moves).
    virtual bool Nudge(int /*direction*/) { return false; }
    void SetFocused(bool focused) { focused_ = focused; }
    bool Focused() const { return focused_; }

    void OnDisable() override;

protected:
    virtual void Clicked() {}

private:
    int hovers_ = 0;   // pointers over it
    int presses_ = 0;  // pointers held down on it
    bool focused_ = false;
};

}  // namespace nc::ui
