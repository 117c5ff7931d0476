// The hint button of both levels: shows the panel of the player's current objective once a rewarded
// ad has closed, and in the bedroom dismisses the first-time hint that points to the button.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Object.h"

#include <memory>

namespace nc {

class HintManager : public Component {
    NC_COMPONENT_BODY(HintManager)
public:
    static constexpr int kBedroomScene = 2;
    static constexpr int kBackroomScene = 3;
    static constexpr float kHideSeconds = 2.0f;

    NC_FIELD(SceneObject*, callObjective) = nullptr;      // bedroom
    NC_FIELD(SceneObject*, doorOpenObjective) = nullptr;  // bedroom
    NC_FIELD(SoundSource*, hintAudioSource) = nullptr;
    NC_FIELD(std::shared_ptr<SoundClip>, showObjectiveSound);
    NC_FIELD(SceneObject*, findExitDoorObjective) = nullptr;    // maze
    NC_FIELD(SceneObject*, findTheKeyCodeObjective) = nullptr;  // maze
    NC_FIELD(bool, isFirstTime) = true;
    NC_FIELD(SceneObject*, uiShowHint) = nullptr;      // the bedroom's first-time hint
    NC_FIELD(Animator*, objectiveAnimator) = nullptr;  // set by SetAnimator, never by the scene

    void ShowObjective();  // the hint button
    // A panel's close control names the panel's animator first, then closes the panel.
    void SetAnimator(Animator* anim) { objectiveAnimator = anim; }
    void HideObjective(SceneObject* Objective);

private:
    void ShowBedRoomHint();
    void ShowBackroomsHints();
    Sequence ShowTheObjectives(SceneObject* objective);
    Sequence HideCurrentAnim(SceneObject* Objective);

    bool loggedNoAnimator_ = false;
};

}  // namespace nc
