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

    void Submit() override { Clicked(); }

    bool ScriptShown() const override;
    const EventList* ScriptClickEvent() const override { return &onClick; }
    void ScriptClick() override;

protected:
    void Clicked() override { onClick.Invoke(); }
};

}  // namespace nc::ui
