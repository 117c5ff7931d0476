// Gravity, ground test, walking and sprinting in the tick; looking in the late tick; the shake.
#include "game/player/FirstPersonController.h"

#include "engine/core/Context.h"
#include "engine/core/Register.h"
#include "engine/physics/PhysicsCodecs.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/creature/NpcAI.h"
#include "game/player/PlayerControl.h"

#include <algorithm>
#include <cmath>

namespace nc {

// Both flags are static, so they outlive the component and carry over from one level to the next
// until OnCreate releases them. canMove stops the whole tick, canLook only the late tick.
bool FirstPersonController::canMove = true;
bool FirstPersonController::canLook = true;

NC_COMPONENT(FirstPersonController, NC_OP(Shake))
NC_STATIC(FirstPersonController, canMove)
NC_STATIC(FirstPersonController, canLook)

namespace {

float LengthSquared(Vec2 v) {
    return v.x * v.x + v.y * v.y;
}

}  // namespace

// Before any component of the level starts and takes its own holds.
void FirstPersonController::OnCreate() {
    PlayerControl::ReleaseAll();
}

void FirstPersonController::OnStart() {
    _controller = GetComponent<CharacterMover>();
    _input = GetComponent<PlayerInputs>();
}

void FirstPersonController::Tick() {
    if (!canMove) return;
    // Gravity works with the Grounded value of the previous tick, since the ground test runs after
    // it. While the gate is shut none of this runs, so the fall speed and Grounded keep their last
    // values.
    ApplyGravity();
    GroundedCheck();
    Move();
    RotationSpeed = settingsManager->sensetivityCam * 1.7f;
}

void FirstPersonController::LateTick() {
    if (canLook) Look();
}

void FirstPersonController::ApplyGravity() {
    if (Grounded) {
        // A grounded player keeps a small downward speed instead of zero, so the move still
        // presses the capsule onto the floor. Gravity is added right after: at 0.02 s a frame and
        // -15, the result is -2.3.
        if (_verticalVelocity < 0.0f) _verticalVelocity = -2.0f;
    } else {
        _input->jump = false;
    }
    if (_verticalVelocity < _terminalVelocity) _verticalVelocity += Gravity * Context().time.deltaTime;
}

void FirstPersonController::GroundedCheck() {
    const Vec3 p = GetTransform().Position();
    const PhysicsWorld* world = Context().Find<PhysicsWorld>();
    // The offset is subtracted, so the default -0.14 puts the sphere's centre 0.14 above the
    // player's position, and a radius of 0.5 reaches 0.36 below it. Without a physics world the
    // player counts as airborne.
    Grounded = world && !world
                             ->OverlapSphere({p.x, p.y - GroundedOffset, p.z}, GroundedRadius, GroundLayers,
                                             TriggerInteraction::Ignore)
                             .empty();
}

void FirstPersonController::Move() {
    const float dt = Context().time.deltaTime;
    const Transform& body = GetTransform();
    if (_input->sprint) {
        targetSpeed = 2.0f * MoveSpeed;
        cameraRoot->GetTransform().SetLocalPosition(cameraRootDefSprint->GetTransform().LocalPosition());
        // A sprint carries the player straight ahead even without a move input.
        _controller->Move(body.Forward() * (targetSpeed * dt));
        playerAnimationManager->PlaySprintAnimation();
        SetGaitNoise(sprintSettings);
        mobileMoveInput->SetActive(false);
    } else {
        targetSpeed = MoveSpeed;
        cameraRoot->GetTransform().SetLocalPosition(cameraRootDefPos->GetTransform().LocalPosition());
        mobileMoveInput->SetActive(true);
    }
    const bool still = LengthSquared(_input->move) < 1e-10f;
    if (still && !_input->sprint) {
        targetSpeed = 0.0f;
        playerAnimationManager->PlayIdleAnimation();
        SetGaitNoise(idleSettings);
    }

    const Vec3 velocity = _controller->Velocity();
    const float current = std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);
    const float magnitude = _input->analogMovement ? std::sqrt(LengthSquared(_input->move)) : 1.0f;
    // Outside a band of 0.1 around the target, the speed closes part of the gap. From rest towards
    // 4 at rate 10 and 0.02 s, t is 0.2 and _speed becomes 0.8; the clamp keeps a long frame from
    // overshooting.
    if (current < targetSpeed - 0.1f || current > targetSpeed + 0.1f) {
        const float t = std::clamp(dt * SpeedChangeRate, 0.0f, 1.0f);
        _speed = current + (targetSpeed * magnitude - current) * t;
        // Thousandths, ties to the even one (the default rounding mode).
        _speed = std::nearbyint(_speed * 1000.0f) / 1000.0f;
    } else {
        _speed = targetSpeed;
    }

    Vec3 direction{};
    if (!still) {
        direction = body.Right() * _input->move.x + body.Forward() * _input->move.y;
        playerAnimationManager->PlayWalkAnimation();
        SetGaitNoise(walkSettings);
    }
    const float length = direction.Length();
    // Normalising keeps a diagonal input from moving faster than a straight one, and a near-zero
    // length gives a zero heading instead of a division by zero.
    const Vec3 heading = length > 1e-5f ? direction * (1.0f / length) : Vec3{};
    _controller->Move(heading * (_speed * dt) + Vec3{0.0f, _verticalVelocity * dt, 0.0f});
}

// The gait picks the camera noise only in a level with a creature, and never while it shakes the
// camera: the shake profile stays until its own reset.
void FirstPersonController::SetGaitNoise(const std::shared_ptr<NoiseProfile>& profile) {
    if (npcai && !npcai->canShake) cmv->SetNoise(profile, 0.5f, 0.3f);
}

void FirstPersonController::Look() {
    if (LengthSquared(_input->look) < _threshold) return;
    const float dt = Context().time.deltaTime;
    _cameraTargetPitch += _input->look.y * RotationSpeed * dt;
    _rotationVelocity = _input->look.x * RotationSpeed * dt;
    _cameraTargetPitch = ClampAngle(_cameraTargetPitch, BottomClamp, TopClamp);
    // Pitch turns only the camera pivot and yaw only the body, so looking up or down does not tilt
    // the forward direction that Move uses.
    CameraTarget->GetTransform().SetLocalRotation(Quat::Euler(_cameraTargetPitch, 0.0f, 0.0f));
    GetTransform().Rotate({0.0f, _rotationVelocity, 0.0f});
}

float FirstPersonController::ClampAngle(float lfAngle, float lfMin, float lfMax) {
    // At most one turn is folded before the clamp: with limits -90 and 90, 370 becomes 10, while
    // 200 is not folded and ends at 90.
    if (lfAngle < -360.0f) lfAngle += 360.0f;
    if (lfAngle > 360.0f) lfAngle -= 360.0f;
    return std::clamp(lfAngle, lfMin, lfMax);
}

void FirstPersonController::Shake() {
    // Calls made during a shake are dropped: the flag clears 0.5 s plus 0.2 s later, in
    // ResetShake, so shakes start at least about 0.7 s apart.
    if (shakeOnce) return;
    cmv->SetNoise(shakeSettings, 1.5f, 1.0f);
    shakeOnce = true;
    StartSequence(ResetShakeState());
}

Sequence FirstPersonController::ResetShakeState() {
    co_await WaitSeconds(0.5f);
    // Set directly, because SetGaitNoise does nothing while the creature's canShake is still true.
    cmv->SetNoise(idleSettings, 0.5f, 0.3f);
    StartSequence(ResetShake());
}

Sequence FirstPersonController::ResetShake() {
    co_await WaitSeconds(0.2f);
    shakeOnce = false;
}

void FirstPersonController::ScriptPlace(Vec3 position, std::optional<float> yawDegrees,
                                        std::optional<float> pitchDegrees) {
    if (_controller)
        _controller->Warp(position);
    else
        GetTransform().SetPosition(position);
    if (yawDegrees) GetTransform().SetEulerAngles({0.0f, *yawDegrees, 0.0f});
    if (pitchDegrees) {
        // Storing the pitch as well as applying it makes the next Look continue from here instead
        // of returning to the old angle.
        _cameraTargetPitch = ClampAngle(*pitchDegrees, BottomClamp, TopClamp);
        CameraTarget->GetTransform().SetLocalRotation(Quat::Euler(_cameraTargetPitch, 0.0f, 0.0f));
    }
}

float FirstPersonController::ScriptEyeHeight() const {
    return CameraTarget ? CameraTarget->GetTransform().Position().y - GetTransform().Position().y : 0.0f;
}

}  // namespace nc
