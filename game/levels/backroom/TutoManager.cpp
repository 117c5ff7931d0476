// The tutorial's pages, one press each.
#include "game/levels/backroom/TutoManager.h"

#include "engine/audio/AudioCodecs.h"
#include "engine/core/Context.h"
#include "engine/core/Register.h"
#include "engine/input/Input.h"
#include "game/player/FirstPersonController.h"

namespace nc {

// Runs every frame but does nothing until canShowTuto is set from outside. No page number is
// stored: the active page object is the state, and TurnPage steps from it.
NC_COMPONENT(TutoManager)

void TutoManager::ShowTuto() {
    if (!canShowTuto) return;
    // TurnPage clears playOnce on reaching pages 2 and 3, so the next frame plays the sound again;
    // closing page 3 leaves it set.
    if (!playOnce) {
        hintSrc->PlayOneShot(showTutoSound);
        playOnce = true;
    }
    if (isTutoEnd) return;
    uI_Hint->SetActive(true);
    FirstPersonController::canMove = false;
    FirstPersonController::canLook = false;
    const Input* input = Context().Find<Input>();
    if (input && input->AnyKeyDown()) TurnPage();
}

void TutoManager::TurnPage() {
    // The else-if chain turns one page per press. Page 1 must start active for the chain to begin.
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
        FirstPersonController::canMove = true;
        FirstPersonController::canLook = true;
        isTutoEnd = true;
    }
}

}  // namespace nc
