// The player's footsteps: probes the ground under the player each frame, remembers the surface's
// tag, plays a landing when the player touches ground again and a step every few metres walked.
#pragma once

#include "engine/audio/SoundSource.h"
#include "engine/core/CodecFwd.h"
#include "engine/core/Object.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/player/FootStepManager.h"

#include <string>

namespace nc {

enum class TriggeredBy { COLLISION_DETECTION = 0, TRAVELED_DISTANCE = 1 };
enum class ControllerType { CHARACTER_CONTROLLER = 0 };

class CharacterFootSteps : public Component {
    NC_COMPONENT_BODY(CharacterFootSteps)
public:
    NC_FIELD(TriggeredBy, triggeredBy) = TriggeredBy::COLLISION_DETECTION;
    NC_FIELD(float, distanceBetweenSteps) = 1.8f;  // metres
    NC_FIELD(ControllerType, controllerType) = ControllerType::CHARACTER_CONTROLLER;
    NC_FIELD(CharacterMover*, characterController) = nullptr;  // the ground it covers drives the step cycle
    NC_FIELD(SoundSource*, audioSource) = nullptr;             // steps and landings, as one-shots
    NC_FIELD(float, minVolume) = 0.3f;
    NC_FIELD(float, maxVolume) = 0.5f;
    NC_FIELD(bool, debugMode) = true;           // the probe in the collider overlay (F3)
    NC_FIELD(float, groundCheckHeight) = 0.5f;  // above the player's feet, where the probe starts
    NC_FIELD(float, groundCheckRadius) = 0.5f;
    NC_FIELD(float, groundCheckDistance) = 0.3f;  // how far down the probe is swept
    NC_FIELD(LayerMask, groundLayers);
    NC_FIELD(bool, isGrounded) = false;
    NC_FIELD(FootStepManager*, footStepManager) = nullptr;
    RaycastHit hit;                             // the latest ground hit: a query result, so not scene data
    NC_FIELD(float, stepCycleProgress) = 0.0f;  // metres since the last step
    NC_FIELD(bool, wasGrounded) = false;
    NC_FIELD(std::string, tagSurface);  // of the ground last hit; kept while airborne

    void OnStart() override;
    void Tick() override;

    // Plays a step on the surface last stood on; the scene calls it in collision-detection mode.
    void PlayFootstep();

private:
    void CheckGround();
    void TriggerStepSound();
    void AdvanceStepCycle(float increment);
    void PlayLandSound();
    void DrawProbe(Vec3 origin);

    double travelledBefore_ = 0.0;  // the mover's odometer at the previous tick
};

template <>
struct Codec<TriggeredBy>;
template <>
struct Codec<ControllerType>;

}  // namespace nc
