// Buttons.
#include "engine/ui/Button.h"

#include "engine/core/Register.h"
#include "engine/ui/UiGroup.h"

namespace nc::ui {

// Sends script clicks and Submit through the pointer handlers, so a press without a pointer
// behaves like one with it.
bool Button::ScriptShown() const {
    return TakesPointer() && ReachableInInterface(Owner());
}

void Button::Press() {
    const UiPointer pointer;
    PointerDown(pointer);
    PointerUp(pointer, true);
}

NC_COMPONENT(Button, NC_BASE(Selectable))

}  // namespace nc::ui
