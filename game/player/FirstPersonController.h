// Carries the player through a level: moves the capsule under gravity, turns the body, tilts the
// view, raises the camera while sprinting, sets the body's animation flag and the camera's noise.
#pragma once

#include "engine/anim/FollowCamera.h"
#include "engine/anim/NoiseProfile.h"
#include "engine/core/Object.h"
#include "engine/input/ScriptTargets.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/LayerMask.h"
#include "game/player/AnimationManager.h"
#include "game/player/PlayerInputs.h"
#include "game/settings/GameSettingsManager.h"

#include <memory>

namespace nc {

class NpcAI;

class FirstPersonController : public Component, public ScriptPlaceable {
    NC_COMPONENT_BODY(FirstPersonController)
public:
    NC_FIELD(float, MoveSpeed) = 4.0f;
    NC_FIELD(float, SprintSpeed) = 6.0f;  // carried for the designers; sprint aims at twice MoveSpeed
    NC_FIELD(float, RotationSpeed) = 1.0f;
    NC_FIELD(float, SpeedChangeRate) = 10.0f;
    NC_FIELD(float, JumpHeight) = 1.2f;  // no jump: nothing reads it
    NC_FIELD(float, Gravity) = -15.0f;
    NC_FIELD(float, JumpTimeout) = 0.1f;
    NC_FIELD(float, FallTimeout) = 0.15f;
    NC_FIELD(bool, Grounded) = true;
    NC_FIELD(float, GroundedOffset) = -0.14f;
    NC_FIELD(float, GroundedRadius) = 0.5f;
    NC_FIELD(LayerMask, GroundLayers);
    NC_FIELD(SceneObject*, CameraTarget) = nullptr;  // the pivot the camera follows; carries the pitch
    NC_FIELD(float, TopClamp) = 90.0f;
    NC_FIELD(float, BottomClamp) = -90.0f;
    NC_FIELD(float, _cameraTargetPitch) = 0.0f;  // degrees, positive tilts down
    NC_FIELD(float, _speed) = 0.0f;
    NC_FIELD(float, _rotationVelocity) = 0.0f;
    NC_FIELD(float, _verticalVelocity) = 0.0f;
    NC_FIELD(float, targetSpeed) = 0.0f;
    NC_FIELD(float, _terminalVelocity) = 53.0f;
    NC_FIELD(CharacterMover*, _controller) = nullptr;  // found on the player at start
    NC_FIELD(PlayerInputs*, _input) = nullptr;         // found on the player at start
    NC_FIELD(float, _threshold) = 0.01f;               // a constant: the smallest squared look input
    NC_FIELD(AnimationManager*, playerAnimationManager) = nullptr;
    NC_FIELD(SceneObject*, cameraRoot) = nullptr;
    NC_FIELD(SceneObject*, cameraRootDefPos) = nullptr;
    NC_FIELD(SceneObject*, cameraRootDefSprint) = nullptr;
    NC_FIELD(FollowCamera*, cmv) = nullptr;
    NC_FIELD(std::shared_ptr<NoiseProfile>, idleSettings);
    NC_FIELD(std::shared_ptr<NoiseProfile>, walkSettings);
    NC_FIELD(std::shared_ptr<NoiseProfile>, sprintSettings);
    NC_FIELD(std::shared_ptr<NoiseProfile>, shakeSettings);
    NC_FIELD(SceneObject*, mobileMoveInput) = nullptr;
    NC_FIELD(NpcAI*, npcai) = nullptr;  // the maze's creature; none in the bedroom
    NC_FIELD(bool, shakeOnce) = false;
    NC_FIELD(GameSettingsManager*, settingsManager) = nullptr;

    // The process-wide control gate, free exactly while nothing holds it (PlayerControl).
    static bool canMove;
    static bool canLook;

    void OnCreate() override;
    void OnStart() override;
    void Tick() override;
    void LateTick() override;

    void Shake();  // the creature's animation jolts the camera while it is close
    static float ClampAngle(float lfAngle, float lfMin, float lfMax);

    void ScriptPlace(Vec3 position, std::optional<float> yawDegrees,
                     std::optional<float> pitchDegrees) override;
    float ScriptEyeHeight() const override;

private:
    void ApplyGravity();
    void GroundedCheck();
    void Move();
    void Look();
    void SetGaitNoise(const std::shared_ptr<NoiseProfile>& profile);
    Sequence ResetShakeState();
    Sequence ResetShake();
};

}  // namespace nc
