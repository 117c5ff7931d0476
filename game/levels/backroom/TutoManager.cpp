// The tutorial's pages, one press each.
#include "game/levels/backroom/TutoManager.h"

#include "engine/audio/AudioCodecs.h"
#include "engine/core/Context.h"
#include "engine/core/Register.h"
#include "engine/input/Input.h"
#include "game/player/PlayerControl.h"

namespace nc {

// Runs every frame but does nothing until canShowTuto is set from outside. No page number is
// stored: the active page object is the state, and TurnPage steps from it.
NC_COMPONENT(TutoManager)

void TutoManager::ShowTuto() {
    if (!canShowTuto || isTutoEnd) return;
    if (!uI_Hint->ActiveSelf()) {
        // It opens over the player's own view, never over the pause menu, an ad or a catch.
        if (!PlayerControl::Free()) return;
        uI_Hint->SetActive(true);
        PlayerControl::Hold(Context(), ControlHold::Tutorial);
        aloneLastFrame_ = true;  // it opened over the free view: a press now is for its first page
    }
    if (!playOnce) {
        hintSrc->PlayOneShot(showTutoSound);
        playOnce = true;
    }
    // A page turns only at a press meant for it: not the pause key, and nothing pressed while, or
    // in the frame when, a menu or an ad over the tutorial closes.
    const bool alone = PlayerControl::HeldOnlyBy(ControlHold::Tutorial);
    const bool turns = alone && aloneLastFrame_;
    aloneLastFrame_ = alone;
    const Input* input = Context().Find<Input>();
    if (turns && input && input->AnyKeyDown() && !input->PauseDown()) TurnPage();
}

void TutoManager::TurnPage() {
    if (hintdoc->ActiveSelf()) {
        hintdoc->SetActive(false);
        clickIconDoc->SetActive(false);
        hintIa->SetActive(true);
        clickIconIa->SetActive(true);
        playOnce = false;
    } else if (hintIa->ActiveSelf()) {
        hintIa->SetActive(false);
        hintIa2->SetActive(true);
        playOnce = false;
    } else if (hintIa2->ActiveSelf()) {
        hintIa2->SetActive(false);
        clickIconIa->SetActive(false);
        uI_Hint->SetActive(false);
        PlayerControl::Release(Context(), ControlHold::Tutorial);
        isTutoEnd = true;
    }
}

}  // namespace nc
