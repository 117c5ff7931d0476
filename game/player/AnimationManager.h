// The player body's walk, sprint and idle: one "IsSprinting" flag and the playback speed.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"

namespace nc {

class AnimationManager : public Component {
    NC_COMPONENT_BODY(AnimationManager)
public:
    NC_FIELD(Animator*, playerAnimator) = nullptr;

    void PlayIdleAnimation() { Play(false); }
    void PlaySprintAnimation() { Play(true); }
    void PlayWalkAnimation() { Play(true); }  // walking and sprinting share the flag

private:
    void Play(bool sprinting) {
        playerAnimator->SetBool("IsSprinting", sprinting);
        playerAnimator->speed = 1.0f;
    }
};

}  // namespace nc
