// The maze's opening cutscene and the hand-over of the camera.
#include "game/levels/backroom/StartBackroomScene.h"

#include "engine/core/Register.h"
#include "engine/core/Scene.h"
#include "engine/timeline/RigTransform.h"
#include "game/levels/backroom/TutoManager.h"
#include "game/player/PlayerControl.h"

namespace nc {

// Runs the maze's opening as timed steps. OnStart holds the player and starts the cutscene,
// EndStartScene waits out the asset's duration, then gives back control and puts camera root and
// player in place, and ShowTuto raises the flag that TutoManager checks in its tick. The hold
// taken in OnStart is released only in EndStartScene.
NC_COMPONENT(StartBackroomScene)

void StartBackroomScene::OnStart() {
    PlayerControl::Hold(Context(), ControlHold::Cutscene);
    playerUI->SetActive(false);
    sceneDirector->cutscene = cutscenePlayableAsset;
    sceneDirector->Play();
    StartSequence(EndStartScene());
}

Sequence StartBackroomScene::EndStartScene() {
    co_await WaitSeconds(cutscenePlayableAsset->duration);
    sceneDirector->Stop();
    brethSrcObj->SetActive(true);
    PlayerControl::Release(Context(), ControlHold::Cutscene);
    playerUI->SetActive(!PlayerControl::InterfaceHidden());
    Transform& cameraRoot = playerCamRootTrans->GetTransform();
    cameraRoot.SetParent(nullptr, true);
    // The cutscene's rig-bound track drove the camera root through this mark: without it, the
    // cutscene can no longer move it.
    if (auto* rig = playerCamRootTrans->GetComponent<RigTransform>()) GetScene().Destroy(rig);
    cameraRoot.SetParent(&playerCamRootParent->GetTransform(), true);
    // Local values count from the current parent, so this has to follow the reparenting above.
    cameraRoot.SetLocalPosition(kCameraRootPosition);
    cameraRoot.SetLocalRotation(Quat::Identity());
    Transform& player = playerTrans->GetTransform();
    // The marker's local pose is copied, so the player lands on the marker only if both have
    // parents with the same pose.
    player.SetLocalPosition(defPlayerTras->GetTransform().LocalPosition());
    player.SetLocalRotation(defPlayerTras->GetTransform().LocalRotation());
    GetScene().Destroy(blackScreen);
    StartSequence(ShowTuto());
}

Sequence StartBackroomScene::ShowTuto() {
    co_await WaitSeconds(kTutorialDelaySeconds);
    tutoManager->canShowTuto = true;
}

}  // namespace nc
