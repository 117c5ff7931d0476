// The data-driven group fade.
#include "engine/ui/Tween.h"

#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/ui/UiGroup.h"

namespace nc::ui {

// Fades a group through UiGroup::Fade, at start when playOnStart is set or whenever Play is
// invoked; with no group set and none on its own object, it logs an error and changes nothing.
void Tween::OnStart() {
    if (playOnStart) Play();
}

void Tween::Play() {
    UiGroup* target = group ? group : GetComponent<UiGroup>();
    if (!target) {
        Log::Error("ui: " + Owner().Path() + ": Tween: no group to fade (set 'group' or add a UiGroup)");
        return;
    }
    target->Fade(to, duration);
}

NC_COMPONENT(Tween, NC_OP(Play))

}  // namespace nc::ui
