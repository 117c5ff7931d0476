// The notebook's panel, writing animation, digits and ad-gated items.
#include "game/levels/backroom/BookNoteManager.h"

#include "engine/audio/AudioCodecs.h"
#include "engine/core/Context.h"
#include "engine/core/Register.h"
#include "engine/input/Input.h"
#include "game/ads/RewardAd.h"
#include "game/levels/backroom/keypadManager.h"
#include "game/player/FirstPersonController.h"
#include "game/player/PlayerControl.h"

namespace nc {

NC_COMPONENT(BookNoteManager, NC_OP(ShowBookNote), NC_OP(HideBookNote), NC_OP(ToggleBookNote),
             NC_OP(SetLocker), NC_OP(UnlockItem), NC_OP(ShowNotificationBook), NC_OP(HideNotification),
             NC_OP(SetCodeIndex), NC_OP(SetKeyCode))

// The button goes with the rest of the player's interface: it has no place over the opening, the
// pause menu, an ad or the death screen.
void BookNoteManager::Tick() {
    if (notebookButton) notebookButton->SetActive(!PlayerControl::InterfaceHidden());
}

void BookNoteManager::ShowBookNote() {
    bookNoteUI->SetActive(true);
    bookNoteCanvasGrp->Fade(1.0f, kFadeSeconds);
    open_ = true;
    FreeCursor(true);
}

void BookNoteManager::HideBookNote() {
    bookNoteCanvasGrp->Fade(0.0f, kFadeSeconds);
    StartSequence(HideBookNoteUI());
    open_ = false;
    FreeCursor(false);
}

// Only while the player has control: over the pause menu, the opening or the death screen the
// notebook would cover their buttons, and closing it would take their pointer away.
void BookNoteManager::ToggleBookNote(SceneObject* notification) {
    if (!FirstPersonController::canMove) return;
    if (open_) return HideBookNote();
    ShowBookNote();
    HideNotification(notification);
}

void BookNoteManager::FreeCursor(bool free) {
    if (Input* input = Context().Find<Input>()) input->SetCursorLocked(!free);
}

Sequence BookNoteManager::HideBookNoteUI() {
    co_await WaitSeconds(kHideSeconds);
    bookNoteUI->SetActive(false);
}

void BookNoteManager::ShowNotificationBook() {
    bookNoteAnimator->SetBool("IsWriting", true);
    StartSequence(RestAnimation());
}

Sequence BookNoteManager::RestAnimation() {
    co_await WaitSeconds(kWritingSeconds);
    bookNoteAnimator->SetBool("IsWriting", false);
}

void BookNoteManager::HideNotification(SceneObject* notification) {
    if (notification->ActiveSelf()) notification->SetActive(false);
}

void BookNoteManager::SetKeyCode(ui::TextLabel* codeText) {
    codeText->SetText(keypad->GetNum(keycodeIndex));
}

Sequence BookNoteManager::Show(SceneObject* item) {
    // No time-out: the item waits for as long as no rewarded ad has closed.
    co_await WaitUntil([] { return RewardAd::instance && RewardAd::instance->isRewardAdClose; });
    item->SetActive(true);
    locker->SetActive(false);
    hintSrc->PlayOneShot(unlockSound);
}

}  // namespace nc
