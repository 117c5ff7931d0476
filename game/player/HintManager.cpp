// The objective panels behind the rewarded-ad gate, and their close animation.
#include "game/player/HintManager.h"

#include "engine/audio/AudioCodecs.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "game/ads/RewardAd.h"
#include "game/player/PlayerControl.h"
#include "game/player/PlayerRaycast.h"

namespace nc {

NC_COMPONENT(HintManager, NC_OP(ShowObjective), NC_OP(SetAnimator), NC_OP(HideObjective))

void HintManager::ShowObjective() {
    const int scene = Context().engine.ActiveSceneIndex();
    if (scene == kBedroomScene) {
        // The flag lets this run once, so later presses do not release the hold again. The same
        // press that dismisses the first-time hint goes on to request the objective.
        if (isFirstTime && uiShowHint) {
            uiShowHint->SetActive(false);
            isFirstTime = false;
            PlayerControl::Release(Context(), ControlHold::FirstHint);
        }
        ShowBedRoomHint();
    } else if (scene == kBackroomScene) {
        ShowBackroomsHints();
    }
}

void HintManager::ShowBedRoomHint() {
    const PlayerRaycast& tracker = *PlayerRaycast::instance;
    // The two conditions exclude each other through isCallObjectiveDone, so a press requests at
    // most one panel: the call first, then the door. A panel already open is not requested again.
    if (callObjective && !tracker.isCallObjectiveDone && !callObjective->ActiveSelf())
        StartSequence(ShowTheObjectives(callObjective));
    if (doorOpenObjective && !tracker.isOpenDoorObjectiveDone && tracker.isCallObjectiveDone &&
        !doorOpenObjective->ActiveSelf())
        StartSequence(ShowTheObjectives(doorOpenObjective));
}

void HintManager::ShowBackroomsHints() {
    const PlayerRaycast& tracker = *PlayerRaycast::instance;
    if (findExitDoorObjective && !tracker.isFindTheExitDoorObjectiveDone)
        StartSequence(ShowTheObjectives(findExitDoorObjective));
    // Needs the exit door objective done, the opposite of the test above, so here too one press
    // requests at most one panel.
    if (findTheKeyCodeObjective && tracker.isFindTheExitDoorObjectiveDone &&
        !tracker.isFindTheKeyCodeObjectiveDone)
        StartSequence(ShowTheObjectives(findTheKeyCodeObjective));
}

Sequence HintManager::ShowTheObjectives(SceneObject* objective) {
    // A missing ad instance counts as not closed, so the panel and its sound wait for as long as
    // that lasts.
    co_await WaitUntil([] { return RewardAd::instance && RewardAd::instance->isRewardAdClose; });
    objective->SetActive(true);
    hintAudioSource->PlayOneShot(showObjectiveSound);
}

void HintManager::HideObjective(SceneObject* Objective) {
    // A close control bound without its SetAnimator call would otherwise follow a null controller;
    // the panel still goes, without its animation.
    if (!objectiveAnimator) {
        if (!loggedNoAnimator_)
            Log::Warning("HintManager on " + Owner().Path() + ": HideObjective(" + Objective->Path() +
                         ") before any SetAnimator; hiding the panel without its animation");
        loggedNoAnimator_ = true;
        Objective->SetActive(false);
        return;
    }
    // The panel stays active for kHideSeconds so the closing animation has time to play;
    // HideCurrentAnim then deactivates it and sets the flag back to true for the next showing.
    objectiveAnimator->SetBool("Showed", false);
    StartSequence(HideCurrentAnim(Objective));
}

Sequence HintManager::HideCurrentAnim(SceneObject* Objective) {
    co_await WaitSeconds(kHideSeconds);
    Objective->SetActive(false);
    objectiveAnimator->SetBool("Showed", true);
}

}  // namespace nc
