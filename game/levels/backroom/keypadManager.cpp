// Drawing the door code and judging what is typed on the keypad.
#include "game/levels/backroom/keypadManager.h"

#include "engine/audio/AudioCodecs.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "game/player/PlayerRaycast.h"

namespace nc {

// Draws a random code at start, shows its digits on four labels and keeps the joined string for
// comparison. The display's own text is the input buffer: AddNumber extends it, Clear resets it
// and Valide compares it with the code, then opens the door and advances the player's objectives.
NC_COMPONENT(keypadManager, NC_OP(AddNumber), NC_OP(Clear), NC_OP(Valide), NC_OP(PlayKeypadSound))

void keypadManager::OnStart() {
    DrawDoorCode();
}

void keypadManager::DrawDoorCode() {
    // Nine digits, 0 to 8: the upper end of the range is left out, so no code holds a 9.
    Random& random = Context().random;
    for (std::string* digit : {&firstNum, &secondNum, &thirdNum, &fourthNum})
        *digit = std::to_string(random.Range(0, 9));
    numOne->SetText(firstNum);
    numTwo->SetText(secondNum);
    numThree->SetText(thirdNum);
    numFour->SetText(fourthNum);
    doorKeyCode = firstNum + secondNum + thirdNum + fourthNum;
}

void keypadManager::AddNumber(std::string number) {
    // The placeholder is itself four characters long, so it must be tested before the length check
    // or an empty display would count as full. The first digit replaces it; later ones append,
    // "12" and "3" giving "123".
    if (numPad->text == kEmptyDisplay) {
        numPad->SetText(std::move(number));
    } else if (numPad->text.size() >= kCodeLength) {
        keyPadSrc->PlayOneShot(WrongClip);
        Log::Info("Max Num");
        return;
    } else {
        numPad->SetText(numPad->text + number);
    }
    keyPadSrc->PlayOneShot(clickButtonClip);
}

void keypadManager::Clear() {
    numPad->SetText(kEmptyDisplay);
    keyPadSrc->PlayOneShot(clickButtonClip);
}

void keypadManager::Valide() {
    // Compared as text, so leading zeros count and a partial entry fails.
    if (numPad->text != doorKeyCode) {
        Clear();
        keyPadSrc->PlayOneShot(WrongClip);
        return;
    }
    numPadObj->SetActive(false);
    openText->SetActive(true);
    isOpen = true;
    keyPadSrc->PlayOneShot(openClip);
    PlayerRaycast* tracker = PlayerRaycast::instance;
    tracker->ShowObjectiveDone();
    tracker->SetBackroomSecondMission();
    tracker->isFindTheKeyCodeObjectiveDone = true;
}

const std::string& keypadManager::GetNum(int index) const {
    switch (index) {
        // An index outside 0 to 2 yields the fourth digit.
        case 0:
            return firstNum;
        case 1:
            return secondNum;
        case 2:
            return thirdNum;
        default:
            return fourthNum;
    }
}

}  // namespace nc
