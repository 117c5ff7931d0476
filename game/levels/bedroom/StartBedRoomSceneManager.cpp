// The opening's timeline: the cutscene's length, then the hand-over to the player.
#include "game/levels/bedroom/StartBedRoomSceneManager.h"

#include "engine/audio/AudioCodecs.h"
#include "engine/core/Register.h"
#include "engine/input/Input.h"
#include "game/player/ControlGate.h"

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
    SetPlayerControl(false);
    playerPlayble->Play();
    mobileGamePlayUI->SetActive(false);
    StartSequence(StartGame());
}

Sequence StartBedRoomSceneManager::StartGame() {
    co_await WaitSeconds(startBedCutscene->duration);
    playerPlayble->Stop();
    TakePose(*playerTrans, *playerDefTrans);
    TakePose(*cameraRootTrans, *cameraDefRootTrans);
    mobileGamePlayUI->SetActive(true);
    blackCanvas->SetActive(false);
    breathSrc->SetActive(true);
    isStartSceneEnd = true;
    SetPlayerControl(true);
    StartSequence(ShowObjectivesHint());
}

Sequence StartBedRoomSceneManager::ShowObjectivesHint() {
    co_await WaitSeconds(kHintDelaySeconds);
    HintUI->SetActive(true);
    SetPlayerControl(false);
    // Its close button needs the pointer, which the view holds locked and hidden on a desktop.
    if (Input* input = Context().Find<Input>()) {
        cursorWasLocked_ = input->CursorLocked();
        input->SetCursorLocked(false);
    }
    hintSrc->PlayOneShot(showTutoSound);
}

void StartBedRoomSceneManager::HideUIObjectiveHint() {
    HintUI->SetActive(false);
    hint->isFirstTime = false;
    SetPlayerControl(true);
    if (Input* input = Context().Find<Input>()) input->SetCursorLocked(cursorWasLocked_);
}

}  // namespace nc
