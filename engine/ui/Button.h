// A button: a click is a press and a release over it, by mouse, touch, the input script, or
// Enter / the gamepad's A while it has focus.
#pragma once

#include "engine/input/ScriptTargets.h"
#include "engine/ui/Selectable.h"

namespace nc::ui {

class Button : public Selectable, public ScriptClickable {
    NC_COMPONENT_BODY(Button)
public:
    NC_FIELD(EventList, onClick);

    // Enter or the gamepad's A on a focused button presses it as a pointer would, so its down and
    // up events (a click sound, a picture swap) come with the click.
    void Submit() override { Press(); }

    bool ScriptShown() const override;
    const EventList* ScriptClickEvent() const override { return &onClick; }
    void ScriptClick() override { Press(); }

protected:
    void Clicked() override { onClick.Invoke(); }

private:
    void Press();
};

}  // namespace nc::ui
