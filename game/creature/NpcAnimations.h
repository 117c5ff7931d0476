// The creature's walk, sprint and idle (one "IsWalk" flag and the playback speed), its look round at
// a waypoint ("IsLooking") and its catch ("IsCatching"), and the camera shakes its clips' footfalls
// send to the player while it is close.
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
    void Walk() { Play(Pose::Moving, 1.0f); }
    void Sprint() { Play(Pose::Moving, 2.0f); }  // the controller plays the sprint cycle at speed 2
    void Idle();
    void LookAround() { Play(Pose::Looking, 1.0f); }  // standing at a waypoint
    void Catch() { Play(Pose::Catching, 1.0f); }
    void ShakePlayerCam();  // called by the clips' events

private:
    enum class Pose { Standing, Moving, Looking, Catching };
    void Play(Pose pose, float speed);
};

}  // namespace nc
