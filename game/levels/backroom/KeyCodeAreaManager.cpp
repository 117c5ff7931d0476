// Writing a code area's digit into the notebook.
#include "game/levels/backroom/KeyCodeAreaManager.h"

#include "engine/audio/AudioCodecs.h"
#include "engine/core/Register.h"
#include "engine/physics/Collider.h"
#include "game/levels/backroom/BookNoteManager.h"

namespace nc {

// Turns the player's step into a trigger into one notebook entry: the area's flags give an index,
// and the index picks the lock, label and unlock object to work on. The active lock is itself the
// record that the digit is still unwritten.
NC_COMPONENT(KeyCodeAreaManager)

int KeyCodeAreaManager::DigitIndex() const {
    if (isNumOne) return 0;
    if (isNumTwo) return 1;
    if (isNumThree) return 2;
    return 3;
}

void KeyCodeAreaManager::OnTriggerEnter(Collider& other) {
    if (!other.Owner().CompareTag("Player")) return;
    const int digit = DigitIndex();
    SceneObject* locks[] = {numOneLock, numTwoLock, numThreeLock, numFourLock};
    SceneObject* unlocks[] = {numOneUnlock, numTwoUnlock, numThreeUnlock, numFourUnlock};
    ui::TextLabel* labels[] = {numOneText, numTwoText, numThreeText, numFourText};
    SceneObject* lock = locks[digit];
    if (!lock->ActiveSelf()) return;  // already written
    lock->SetActive(false);
    notification->SetActive(true);
    // Must come before SetKeyCode, which reads this index to choose the keypad digit; the notebook
    // may still hold another area's index.
    noteManager->keycodeIndex = digit;
    noteManager->SetKeyCode(labels[digit]);
    hintSrc->PlayOneShot(writeClip);
    noteManager->ShowNotificationBook();
    unlocks[digit]->SetActive(true);
}

}  // namespace nc
