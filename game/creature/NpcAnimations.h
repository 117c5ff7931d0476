// The creature's walk, sprint and idle (one "IsWalk" flag and the playback speed), and the camera
// shakes its clips' footfalls send to the player while it is close.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"

namespace nc {

class FirstPersonController;
class NpcAI;

class NpcAnimations : public Component {
    NC_COMPONENT_BODY(NpcAnimations)
public:
    NC_FIELD(Animator*, animator) = nullptr;
    NC_FIELD(FirstPersonController*, fps) = nullptr;
    NC_FIELD(NpcAI*, ai) = nullptr;

    void OnStart() override;
    void Walk() { Play(true, 1.0f); }
    void Sprint() { Play(true, 2.0f); }  // the controller plays the sprint cycle at speed 2
    void Idle();
    void ShakePlayerCam();  // called by the clips' events

private:
    void Play(bool walking, float speed);
};

}  // namespace nc
