// The door's timeline: knocking 2 s after the lights go, the voice 2.5 s later, and the way out.
#include "game/levels/bedroom/BedRoomDoorManager.h"

#include "engine/audio/AudioCodecs.h"
#include "engine/core/Context.h"
#include "engine/core/Register.h"
#include "game/flow/LoadingManager.h"
#include "game/player/PlayerControl.h"

namespace nc {

NC_COMPONENT(BedRoomDoorManager, NC_OP(OpenDoor))

void BedRoomDoorManager::Tick() {
    if (!canInteractWithDoor && lightManager->isLightOff) {
        StartSequence(KnockDoor());
        canInteractWithDoor = true;
    }
    if (isDoorOpen) {
        breathSrc->volume += (0.0f - breathSrc->volume) * 0.1f;
        ambientManager->BlendSoundVolume(0.0f);
    }
}

// Both calls are left out once the door is open: the player is already walking out behind the
// black panel, and knocking there would replace the sound of the door opening.
Sequence BedRoomDoorManager::KnockDoor() {
    co_await WaitSeconds(kKnockDelaySeconds);
    if (isDoorOpen) co_return;
    doorSrc->loop = true;
    doorSrc->PlayClip(doorKnockClip);
    StartSequence(AskDoor());
}

Sequence BedRoomDoorManager::AskDoor() {
    co_await WaitSeconds(kAskDelaySeconds);
    if (isDoorOpen) co_return;
    voicePlayer->PlayClip(askDoorClip);
}

void BedRoomDoorManager::OpenDoor() {
    // The ray opens it once and only once it may; a call from anywhere else keeps to that.
    if (isDoorOpen || !canInteractWithDoor) return;
    PlayerControl::Hold(Context(), ControlHold::Door);
    playerUI->SetActive(false);
    doorSrc->loop = false;
    doorSrc->PlayClip(openDoorSound);
    doorAnimator->SetTrigger("Open");
    isDoorOpen = true;
    endBlackPanel->SetActive(true);
    StartSequence(LoadBackroomLevel());
}

Sequence BedRoomDoorManager::LoadBackroomLevel() {
    co_await WaitSeconds(kLeaveDelaySeconds);
    ads->ShowAd();
    LoadingManager::LoadThroughLoadingScreen(Context().engine, kMazeScene);
}

}  // namespace nc
