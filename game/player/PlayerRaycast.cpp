// The objective tracker's banner, mission marks and end of the maze.
#include "game/player/PlayerRaycast.h"

#include <cctype>

#include "engine/audio/AudioCodecs.h"
#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/Register.h"
#include "engine/input/InputBindings.h"
#include "game/ads/MediationSdk.h"
#include "game/flow/LoadingManager.h"
#include "game/levels/backroom/BookNoteManager.h"
#include "game/levels/backroom/keypadManager.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/levels/bedroom/BedRoomDoorManager.h"
#include "game/levels/bedroom/SmartPhoneManager.h"
#include "game/player/PlayerControl.h"
#include "game/player/InteractCursorManager.h"
#include "game/player/PlayerInputs.h"

namespace nc {

// Turns what the player looks at into game events. A physics step casts one ray along the view and
// picks a handler by the tag of the object hit; the handler checks its manager's state, shows the
// interact cursor and acts only on a press. Acting sets objective flags, shows a timed banner,
// marks notebook lines or, at the exit door, starts the delayed load of the end scene. The press
// flag is shared with the input record and cleared at the end of the step, so handlers must read
// it before that.
PlayerRaycast* PlayerRaycast::instance = nullptr;

NC_COMPONENT(PlayerRaycast, NC_OP(ShowObjectiveDone))
NC_STATIC(PlayerRaycast, instance)

namespace {

// Colours count as equal when their four channels' squared differences sum below this.
bool SameColour(const Color& a, const Color& b) {
    // One channel off by 0.001 gives 1e-6 and counts as different; rounding noise of 1e-6 gives
    // 1e-12 and counts as equal.
    const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

// "0pad" to "9pad", "okpad" and "padclear".
bool IsKeypadKey(const std::string& tag) {
    // The length test comes first, so tag[0] is not read from an empty tag and "10pad", five
    // characters long, is refused. The cast matters because isdigit is undefined for a negative
    // char.
    const bool digit =
        tag.size() == 4 && tag.ends_with("pad") && std::isdigit(static_cast<unsigned char>(tag[0]));
    return digit || tag == "okpad" || tag == "padclear";
}

}  // namespace

void PlayerRaycast::RayCast() {
    const PhysicsWorld* world = Context().Find<PhysicsWorld>();
    if (!world) return;  // a tool's or a test's engine without collision: nothing to see
    const Transform& view = GetTransform();
    RaycastHit hit;
    if (!world->RayCast(view.Position(), view.Forward(), rayLenght, hit)) {
        cursorManager->OutInteract();
    } else {
        const std::string& tag = hit.collider->Owner().Tag();
        if (tag == "phone")
            AimAtPhone();
        else if (tag == "door")
            AimAtBedroomDoor();
        else if (tag == "exitDoor")
            AimAtExitDoor();
        else if (IsKeypadKey(tag))
            AimAtKey(tag);
        else
            cursorManager->OutInteract();
    }
    // A press this step did not act on is spent all the same: it must not act later, when the
    // view happens to come to rest on something usable.
    playerInputs->interact = false;
}

bool PlayerRaycast::Pressed() const {
    // The flag carries presses from the on-screen button as well as the input actions; the binding
    // below knows only the devices.
    if (playerInputs->interact) return true;
    const Input* input = Context().Find<Input>();
    // In a physics step: since the previous step.
    return input && input->Bindings().Down(*input, "interact");
}

void PlayerRaycast::Act() {
    cursorManager->OutInteract();
    playerInputs->interact = false;
}

void PlayerRaycast::FreezeControl() {
    PlayerControl::Hold(Context(), ControlHold::Door);
}

// Called before the handlers' own checks, so looking at a key or the exit door is enough, without
// a press. The flag keeps the banner and sound from restarting at each step while the view rests
// there.
void PlayerRaycast::FirstSight() {
    if (isFindTheExitDoorObjectiveDone) return;
    isFindTheExitDoorObjectiveDone = true;
    ShowObjectiveDone();
    SetBackroomFirstMissionDone();
}

void PlayerRaycast::AimAtPhone() {
    if (!smartPhoneManager->canInteractWithPhone || smartPhoneManager->callon) return;
    cursorManager->OnInteract();
    if (!Pressed()) return;
    Act();
    smartPhoneManager->CallOn();
    isCallObjectiveDone = true;
}

void PlayerRaycast::AimAtBedroomDoor() {
    if (bedRoomDoorManager->isDoorOpen || !bedRoomDoorManager->canInteractWithDoor) return;
    cursorManager->OnInteract();
    if (!Pressed()) return;
    Act();
    bedRoomDoorManager->OpenDoor();
    FreezeControl();
    isOpenDoorObjectiveDone = true;
    ShowObjectiveDone();
    // AimAtExitDoor tests the same flag and refuses once it is set.
    isOpenTheExitDoor = true;
}

void PlayerRaycast::AimAtKey(const std::string& tag) {
    FirstSight();
    if (keypadManager->isOpen) return;
    cursorManager->OnInteract();
    if (!Pressed()) return;
    Act();
    // RayCast passes only keypad tags, so the last branch is left with digits: "7pad" adds "7".
    if (tag == "okpad")
        keypadManager->Valide();
    else if (tag == "padclear")
        keypadManager->Clear();
    else
        keypadManager->AddNumber(tag.substr(0, 1));
}

void PlayerRaycast::AimAtExitDoor() {
    FirstSight();
    // The door answers only while the keypad reports open. Setting the flag below makes this
    // one-shot, so later steps cannot start the end sequence again.
    if (isOpenTheExitDoor || !keypadManager->isOpen) return;
    cursorManager->OnInteract();
    if (!Pressed()) return;
    Act();
    FreezeControl();
    playerUI->SetActive(false);
    endPanelBackroom->SetActive(true);
    isOpenTheExitDoor = true;
    StartLoadEndLevel();
}

PlayerRaycast::~PlayerRaycast() {
    // If another tracker has already taken over the pointer, as when a new level's component is
    // created before this one goes, it must stay.
    if (instance == this) instance = nullptr;
}

void PlayerRaycast::ShowObjectiveDone() {
    objectiveDone->SetActive(true);
    hintSrc->PlayOneShot(showObjectiveDoneSound);
    StartSequence(HideObjectiveDone());
}

Sequence PlayerRaycast::HideObjectiveDone() {
    co_await WaitSeconds(kBannerSeconds);
    objectiveDone->SetActive(false);
}

void PlayerRaycast::SetBackroomFirstMissionDone() {
    MarkMissionDone(*firstMission, *lockerFirstMission, *unlockFirstMission);
}

void PlayerRaycast::SetBackroomSecondMission() {
    MarkMissionDone(*secondMission, *lockerSecondMission, *unlockSecondMission);
}

void PlayerRaycast::MarkMissionDone(ui::Image& line, SceneObject& locker, SceneObject& unlocked) {
    // The line's colour is itself the record of completion, so changing missionDoneColor between
    // calls would make a marked line count as unmarked and repeat the sound and notification.
    if (SameColour(line.color, missionDoneColor)) return;  // already marked
    line.SetColor(missionDoneColor);
    hintSrc->PlayOneShot(writeInBookSound);
    bookNoteManager->ShowNotificationBook();
    notificationImage->SetActive(true);
    // An entry the player already revealed some other way stays as it is.
    if (locker.ActiveSelf()) {
        locker.SetActive(false);
        unlocked.SetActive(true);
    }
}

Sequence PlayerRaycast::LoadEndLevel() {
    // The end panel stays on view for 1.5 s before the ad call and the scene load.
    co_await WaitSeconds(kEndDelaySeconds);
    ads->ShowAd();
    LoadingManager::LoadThroughLoadingScreen(Context().engine, kEndScene);
}

}  // namespace nc
