// The opening's timeline: the cutscene's length, then the hand-over to the player.
#include "game/levels/bedroom/StartBedRoomSceneManager.h"

#include "engine/audio/AudioCodecs.h"
#include "engine/core/Register.h"
#include "game/player/PlayerControl.h"

namespace nc {

bool StartBedRoomSceneManager::isStartSceneEnd = false;

NC_COMPONENT(StartBedRoomSceneManager, NC_OP(HideUIObjectiveHint))
NC_STATIC(StartBedRoomSceneManager, isStartSceneEnd)

namespace {

// Rotation first, then position, both local: the pose objects sit beside their targets.
void TakePose(SceneObject& target, const SceneObject& pose) {
    target.GetTransform().SetLocalRotation(pose.GetTransform().LocalRotation());
    target.GetTransform().SetLocalPosition(pose.GetTransform().LocalPosition());
}

}  // namespace

void StartBedRoomSceneManager::OnStart() {
    PlayerControl::Hold(Context(), ControlHold::Cutscene);
    playerPlayble->Play();
    mobileGamePlayUI->SetActive(false);
    StartSequence(StartGame());
}

Sequence StartBedRoomSceneManager::StartGame() {
    co_await WaitSeconds(startBedCutscene->duration);
    playerPlayble->Stop();
    TakePose(*playerTrans, *playerDefTrans);
    TakePose(*cameraRootTrans, *cameraDefRootTrans);
    PlayerControl::Release(Context(), ControlHold::Cutscene);
    mobileGamePlayUI->SetActive(!PlayerControl::InterfaceHidden());
    blackCanvas->SetActive(false);
    breathSrc->SetActive(true);
    isStartSceneEnd = true;
    StartSequence(ShowObjectivesHint());
}

Sequence StartBedRoomSceneManager::ShowObjectivesHint() {
    co_await WaitSeconds(kHintDelaySeconds);
    HintUI->SetActive(true);
    // Its close button gets the pointer, which the view holds locked and hidden on a desktop.
    PlayerControl::Hold(Context(), ControlHold::FirstHint);
    hintSrc->PlayOneShot(showTutoSound);
}

void StartBedRoomSceneManager::HideUIObjectiveHint() {
    HintUI->SetActive(false);
    hint->isFirstTime = false;
    PlayerControl::Release(Context(), ControlHold::FirstHint);
}

}  // namespace nc
