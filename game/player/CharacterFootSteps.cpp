// Ground probe, step cycle and the one-shots of steps and landings.
#include "game/player/CharacterFootSteps.h"

#include "engine/audio/AudioCodecs.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsCodecs.h"
#include "engine/render/Renderer.h"

#include <cmath>
#include <numbers>

namespace nc {

inline constexpr const char* kTriggeredByNames[] = {"COLLISION_DETECTION", "TRAVELED_DISTANCE"};
inline constexpr const char* kControllerTypeNames[] = {"CHARACTER_CONTROLLER"};
template <>
struct Codec<TriggeredBy> : NamedEnumCodec<TriggeredBy, kTriggeredByNames, 2> {};
template <>
struct Codec<ControllerType> : NamedEnumCodec<ControllerType, kControllerTypeNames, 1> {};

NC_COMPONENT(CharacterFootSteps, NC_OP(PlayFootstep))

void CharacterFootSteps::OnStart() {
    if (!audioSource) Log::Warning("Audio Source not attached");
    if (!footStepManager) Log::Warning("FootStepsManager not attached");
    if (triggeredBy == TriggeredBy::TRAVELED_DISTANCE && !characterController)
        Log::Warning(
            "Character Controller not attached: steps by travelled distance need the player's "
            "character mover, or no footstep can be played");
    if (characterController) travelledBefore_ = characterController->Travelled();
}

void CharacterFootSteps::Tick() {
    CheckGround();
    TriggerStepSound();
}

void CharacterFootSteps::CheckGround() {
    wasGrounded = isGrounded;
    const Vec3 origin = GetTransform().Position() + Vec3{0.0f, groundCheckHeight, 0.0f};
    // A sweep does not report what its sphere touches at the start, and a player standing on the
    // floor touches it with the probe's bottom; so the sweep starts a little higher and goes as
    // much further, which finds that floor and still reaches as deep.
    constexpr float kLift = 0.05f;
    const PhysicsWorld* world = Context().Find<PhysicsWorld>();
    isGrounded = world && world->SphereCast(origin + Vec3{0.0f, kLift, 0.0f}, groundCheckRadius,
                                            {0.0f, -1.0f, 0.0f}, groundCheckDistance + kLift, hit,
                                            groundLayers, TriggerInteraction::Ignore);
    if (isGrounded) tagSurface = hit.collider->Owner().Tag();
    if (!wasGrounded && isGrounded) PlayLandSound();
    if (debugMode) DrawProbe(origin);
}

// The mover's velocity is only its latest move, and the controller moves it twice in a sprinting
// frame, so the cycle follows the distance the mover actually covered since the previous tick.
void CharacterFootSteps::TriggerStepSound() {
    if (!characterController) return;
    const double travelled = characterController->Travelled();
    const auto covered = static_cast<float>(travelled - travelledBefore_);
    travelledBefore_ = travelled;
    if (triggeredBy == TriggeredBy::TRAVELED_DISTANCE && isGrounded) AdvanceStepCycle(covered);
}

void CharacterFootSteps::AdvanceStepCycle(float increment) {
    stepCycleProgress += increment;
    if (stepCycleProgress <= distanceBetweenSteps) return;
    stepCycleProgress = 0.0f;  // the excess is dropped
    PlayFootstep();
}

void CharacterFootSteps::PlayFootstep() {
    if (!footStepManager || !audioSource) return;  // logged at start
    const std::shared_ptr<SoundClip> clip = footStepManager->AudioClipsSurface(tagSurface);
    const float volume = Context().random.Range(minVolume, maxVolume);
    if (clip) audioSource->PlayOneShot(clip, volume);
}

// A landing sounds like a step on the surface landed on.
void CharacterFootSteps::PlayLandSound() {
    PlayFootstep();
}

// Shown only while the collider overlay is on: a wire sphere where the probe starts and a red
// line as far down as it reaches.
void CharacterFootSteps::DrawProbe(Vec3 origin) {
    Renderer* renderer = Context().Find<Renderer>();
    if (!renderer) return;
    constexpr int kSegments = 16;
    constexpr Color kProbe{1.0f, 1.0f, 1.0f, 1.0f};
    auto point = [&](int axis, int i) {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / kSegments;
        const float c = groundCheckRadius * std::cos(a), s = groundCheckRadius * std::sin(a);
        const Vec3 offsets[] = {{c, s, 0.0f}, {0.0f, c, s}, {c, 0.0f, s}};
        return origin + offsets[axis];
    };
    for (int axis = 0; axis < 3; ++axis)
        for (int i = 0; i < kSegments; ++i) renderer->Lines().Add(point(axis, i), point(axis, i + 1), kProbe);
    renderer->Lines().Add(origin, origin - Vec3{0.0f, groundCheckRadius + groundCheckDistance, 0.0f},
                          {1.0f, 0.0f, 0.0f, 1.0f});
}

}  // namespace nc
