// The creature's per-frame steps (sight, catch, escape, patrol, arrival, closeness), its catch
// motion at the physics tick, and the waits between its patrol stops.
#include "game/creature/NpcAI.h"

#include "engine/audio/AudioCodecs.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "game/ads/ScareHold.h"
#include "game/creature/HeadLookManager.h"
#include "game/creature/KillZone.h"
#include "game/creature/NpcAnimations.h"
#include "game/creature/RequiredLinks.h"
#include "game/flow/DeadScreenManager.h"
#include "game/levels/backroom/PlayerInvisibleManager.h"
#include "game/player/AnimationManager.h"
#include "game/player/PlayerControl.h"
#include "game/player/PlayerRaycast.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

namespace nc {

// Tick decides the creature's behaviour each frame from a few shared flags: isPaused, isKilling,
// isChasing and canPatrol. A sighting turns patrol into a chase, a touch of the kill zone during a
// chase turns it into the catch, and enough distance turns it back into a wait and then a patrol.
// Waits run as sequences that change the same flags later, so a change of state must also deal
// with those still pending. From the catch on, the motion comes from PhysicsTick, which starts a
// delayed sequence on each physics tick to lift the player and bring up the death screen.
NC_COMPONENT(NpcAI, NC_OP(PauseAI), NC_OP(RestAI), NC_OP(StopChasinMusic))

namespace {

constexpr float kCalmBreathVolume = 0.07f;

// Clamping `t` makes a very long step land on the target instead of shooting past it.
float Blend(float value, float target, float t) {
    return value + (target - value) * std::clamp(t, 0.0f, 1.0f);
}

// Turns the direction part of the way along the arc between the two and blends the length.
Vec3 SlerpVector(Vec3 from, Vec3 to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const float fromLength = from.Length();
    const float toLength = to.Length();
    const float length = fromLength + (toLength - fromLength) * t;
    // A vector of almost no length has no direction to turn, and normalising it would divide by
    // nearly zero, so the blend is a straight line.
    if (fromLength < 1e-6f || toLength < 1e-6f) return Lerp(from, to, t);
    const Vec3 a = from * (1.0f / fromLength);
    const Vec3 b = to * (1.0f / toLength);
    // Rounding can push the dot product of two unit vectors just past 1, where acos returns NaN.
    const float angle = std::acos(std::clamp(Dot(a, b), -1.0f, 1.0f));
    // For nearly parallel vectors sin(angle) is close to zero and the weights below would divide
    // by it.
    if (angle < 1e-5f) return b * length;
    const float s = std::sin(angle);
    // At 90 degrees and t = 0.5 both weights are sin(45°) / sin(90°), about 0.707, which gives the
    // unit vector halfway round the arc.
    const Vec3 direction = a * (std::sin((1.0f - t) * angle) / s) + b * (std::sin(t * angle) / s);
    return direction.Normalized() * length;
}

}  // namespace

void NpcAI::OnStart() {
    const bool gaps = std::ranges::find(waypoints, nullptr) != waypoints.end();
    if (!RequireLinks(*this, {{"agent", agent},
                              {"npcAnimations", npcAnimations},
                              {"killZone", killZone},
                              {"voiceSrc", voiceSrc},
                              {"every entry of waypoints", gaps ? nullptr : this},
                              {"player", player},
                              {"cameraPlayer", cameraPlayer},
                              {"playerUI", playerUI},
                              {"raycast", raycast},
                              {"headRig", headRig},
                              {"chainIKRig", chainIKRig},
                              {"head", head},
                              {"playerModle", playerModle},
                              {"chainIktarget", chainIktarget},
                              {"headLook", headLook},
                              {"playerAnimation", playerAnimation},
                              {"atmoSrc", atmoSrc},
                              {"aimMusicSrc", aimMusicSrc},
                              {"feedbackSrc", feedbackSrc},
                              {"breathPlayer", breathPlayer},
                              {"voicePlayerSrc", voicePlayerSrc},
                              {"deadScreen", deadScreen},
                              {"invisibleManager", invisibleManager}}))
        return;
    agent->speed = walkSpeed;
    // Derived once here, over whatever sprintSpeed held before; a later change to walkSpeed does
    // not carry over. A walk of 1.5 gives a sprint of 3.
    sprintSpeed = 2.0f * walkSpeed;
    if (waypoints.size() < 2)
        Log::Warning("NpcAI on " + Owner().Path() + ": has " + std::to_string(waypoints.size()) +
                     " waypoints, needs two to patrol between; it keeps its first target");
    if (waypoints.empty()) {
        // With no waypoints the starting position serves as the destination, and returning here
        // keeps the code below from indexing an empty list.
        destination = GetTransform().Position();
        return;
    }
    const int first = Context().random.Range(0, static_cast<int>(waypoints.size()));
    lastIndex = currentIndex = first;
    destination = waypoints[static_cast<std::size_t>(first)]->GetTransform().Position();
}

void NpcAI::Tick() {
    if (isPaused) return;
    // Tested before the sight and catch steps, so with the exit open no new chase or catch can
    // begin.
    if (raycast->isOpenTheExitDoor) {
        agent->speed = 0.0f;
        npcAnimations->Idle();
        return;
    }
    if (isKilling) return;
    if (!invisibleManager->isPlayerInvisible) {
        // The order matters: Chase sets the isChasing that KillPlayer requires, and KillPlayer
        // clears it, so the escape test passes over a player just caught.
        Chase();
        KillPlayer();
        CheckPlayerEscape();
    }
    if (!isChasing) {
        Patrol();
        CheckDestination();
    }
}

void NpcAI::PhysicsTick() {
    if (isKilling) SmothLook();
}

// A call while the component is inactive is dropped, not remembered. Waits already started are not
// stopped here.
void NpcAI::PauseAI() {
    if (!IsActiveAndEnabled()) return;
    isPaused = true;
    agent->speed = 0.0f;
    npcAnimations->Idle();
}

void NpcAI::RestAI() {
    if (!IsActiveAndEnabled()) return;
    isPaused = false;
    // canPatrol tells whether the creature was on its way to a stop or standing: it either walks
    // on to the stored destination or stays idle.
    if (canPatrol) {
        agent->speed = walkSpeed;
        npcAnimations->Walk();
        agent->SetDestination(destination);
    } else {
        agent->speed = 0.0f;
        npcAnimations->Idle();
    }
}

float NpcAI::PlayerDistance() const {
    // The player has no parent, so its local position is where it stands.
    return Distance(player->GetTransform().LocalPosition(), GetTransform().Position());
}

// Sight is distance alone, with no test of facing or of walls between.
void NpcAI::Chase() {
    if (!(PlayerDistance() <= seeDistance)) return;
    canPatrol = false;
    // A pending NextDestination would set canPatrol again in the middle of the chase.
    StopAllSequences();
    CheckShakeDistance();
    isChasing = true;
    playescapeFeedbackSoundOnce = false;
    // The sighting's sounds and scare mark come once per chase; CheckPlayerEscape re-arms them.
    if (!shotSeeSoundOnce) {
        voiceSrc->PlayOneShot(seeVoice);
        voicePlayerSrc->PlayOneShot(scareVoiceSound);
        feedbackSrc->PlayOneShot(seeingPlayerFeedbackClip);
        MarkScare(*this, "sighting");
        SetBreath(scaryBreathClip, 1.0f);
        aimMusicSrc->loop = true;
        aimMusicSrc->SetClip(chasingMusic);
        aimMusicSrc->Play();
        atmoSrc->volume = 0.6f;
        atmoSrc->pitch = 1.3f;
        shotSeeSoundOnce = true;
    }
    agent->speed = sprintSpeed;
    npcAnimations->Sprint();
    // Set again on each frame of sight, so the path follows the moving player.
    agent->SetDestination(player->GetTransform().Position());
}

void NpcAI::KillPlayer() {
    // The kill zone never clears its flag, so a touch made before the sighting counts as soon as a
    // chase begins.
    if (!isChasing || !killZone->kill) return;
    agent->speed = 0.0f;
    npcAnimations->Catch();
    PlayerControl::Hold(Context(), ControlHold::Death);
    playerUI->SetActive(false);
    if (!shotKillSoundOnce) {
        voiceSrc->PlayOneShot(killVoice);
        feedbackSrc->PlayOneShot(killPlayerFeedbackClip);
        voicePlayerSrc->PlayOneShot(scareDeadSound);
        MarkScare(*this, "catch");
        aimMusicSrc->Stop();
        shotKillSoundOnce = true;
    }
    playerAnimation->PlayIdleAnimation();
    // Under the IK target, the player's model rises with it when MoveToTop moves the target.
    playerModle->GetTransform().SetParent(&chainIktarget->GetTransform(), true);
    canPatrol = false;
    // Hands the creature over from Tick to PhysicsTick; nothing in NpcAI's own code clears it.
    isKilling = true;
    aimMusicSrc->Stop();
    isChasing = false;
}

void NpcAI::CheckPlayerEscape() {
    // escapeDistance has to exceed seeDistance, or a chase could end in the frame it began. With
    // sight at 10 and escape at 15, a player at 12 is still chased, but toward the last point
    // where Chase saw them.
    if (!isChasing || !(PlayerDistance() >= escapeDistance)) return;
    agent->speed = 0.0f;
    npcAnimations->Idle();
    // canPatrol is still false from Chase, so this wait ends by choosing a new waypoint.
    StartSequence(NextDestination());
    atmoSrc->volume = 0.4f;
    atmoSrc->pitch = 1.0f;
    SetBreath(normalBreathClip, kCalmBreathVolume);
    if (!playescapeFeedbackSoundOnce) {
        feedbackSrc->PlayOneShot(escapePlayerFeedbackClip);
        playescapeFeedbackSoundOnce = true;
    }
    shotSeeSoundOnce = false;
    isChasing = false;
    aimMusicSrc->Stop();
}

void NpcAI::Patrol() {
    if (!canPatrol) return;
    // Records the stop being walked to, which PickNextWaypoint then excludes.
    lastIndex = currentIndex;
    agent->speed = walkSpeed;
    npcAnimations->Walk();
    agent->SetDestination(destination);
    CheckShakeDistance();
}

void NpcAI::CheckDestination() {
    if (!(Distance(GetTransform().Position(), destination) <= stopDistance)) return;
    agent->speed = 0.0f;
    npcAnimations->LookAround();
    canPatrol = false;
    StartSequence(NextDestination());
}

// The close sound plays on entering shakeDistance, not on each frame inside it; moving out re-arms
// it.
void NpcAI::CheckShakeDistance() {
    if (PlayerDistance() <= shakeDistance) {
        canShake = true;
        if (playcloseFeedbackSoundOnce) return;
        feedbackSrc->PlayOneShot(closeFeedbackClip);
        playcloseFeedbackSoundOnce = true;
        SetBreath(scaryBreathClip, 1.0f);
    } else {
        playcloseFeedbackSoundOnce = false;
        canShake = false;
        SetBreath(normalBreathClip, kCalmBreathVolume);
    }
}

void NpcAI::SetBreath(const std::shared_ptr<SoundClip>& clip, float volume) {
    breathPlayer->loop = true;
    breathPlayer->volume = volume;
    // CheckShakeDistance calls this frame after frame with the same clip while the player is far
    // off; returning here leaves the running loop alone.
    if (breathPlayer->Clip() == clip) return;
    // A swapped clip would leave the source silent: a breathing loop goes on with the new clip.
    const bool sounding = breathPlayer->IsPlaying();
    breathPlayer->SetClip(clip);
    if (sounding) breathPlayer->Play();
}

void NpcAI::SmothLook() {
    const float step = Context().time.fixedDeltaTime;
    Transform& camera = cameraPlayer->GetTransform();
    const Quat towardHead =
        Quat::LookRotation(head->GetTransform().Position() - camera.Position(), Vec3::Up());
    // Each tick turns a fraction of the angle that is left, so the view swings quickly at first
    // and eases in.
    camera.SetRotation(Slerp(camera.Rotation(), towardHead, lookSpeed * step));
    Transform& body = player->GetTransform();
    body.SetRotation(Slerp(body.Rotation(), towardHead, lookSpeed * step));
    headRig->weight = 1.0f;
    // At a 0.02 s step each tick closes 1.4% of the gap, which takes the weight from 0 to about
    // 0.5 in one second.
    chainIKRig->weight = Blend(chainIKRig->weight, 1.0f, 0.7f * step);
    // One more sequence starts on each physics tick. After the delay they resume one after
    // another, each moving the target a single small step, and together they make the continuous
    // lift.
    StartSequence(MoveToTop());
}

void NpcAI::PickNextWaypoint() {
    const int count = static_cast<int>(waypoints.size());
    if (count < 2) return;  // no other waypoint to choose: the target stays (logged at start)
    // Starting from lastIndex forces at least one draw; the check for two waypoints above
    // guarantees that the loop can end.
    int index = lastIndex;
    while (index == lastIndex) index = Context().random.Range(0, count);
    currentIndex = index;
    destination = waypoints[static_cast<std::size_t>(index)]->GetTransform().Position();
}

Sequence NpcAI::NextDestination() {
    co_await WaitSeconds(Context().random.Range(minTime, maxTime));
    // Several waits may be pending, as CheckDestination can start one on each frame spent at the
    // stop. The first to finish picks the waypoint; those that end while canPatrol is true leave
    // it alone.
    if (!canPatrol) PickNextWaypoint();
    canPatrol = true;
}

Sequence NpcAI::MoveToTop() {
    co_await WaitSeconds(kDeadScreenDelaySeconds);
    // HeadLookManager writes its catch offset once when the catch begins; coming after the delay,
    // this lifted offset replaces it.
    headLook->SetupHead();
    Transform& target = chainIktarget->GetTransform();
    target.SetLocalPosition(
        SlerpVector(target.LocalPosition(), kLiftedTarget, 0.7f * Context().time.fixedDeltaTime));
    deadScreen->ShowDeadScreen();
    // Many of these sequences get this far, but the death screen's sound plays for the first
    // alone.
    if (playShowDeadScreenClip) co_return;
    feedbackSrc->PlayOneShot(showDeadScreenClip);
    playShowDeadScreenClip = true;
}

const char* NpcAI::StateName() const {
    if (isPaused) return "paused";
    // Named ahead of the open exit, unlike the order in Tick, because PhysicsTick carries on with
    // a catch even when the door is open.
    if (isKilling) return "killing";
    if (raycast && raycast->isOpenTheExitDoor) return "standing (exit open)";
    if (isChasing) return "chasing";
    return canPatrol ? "patrolling" : "waiting";
}

void NpcAI::OnOverlayPanel(OverlayPanel& panel) {
    constexpr Color kChasePath{1.0f, 0.2f, 0.1f, 1.0f};
    constexpr Color kPatrolPath{1.0f, 1.0f, 0.2f, 1.0f};
    char line[160];
    panel.AddLine(std::string("state ") + StateName());
    if (isChasing && player) {
        const Vec3 p = player->GetTransform().Position();
        std::snprintf(line, sizeof line, "target player at (%.1f, %.1f, %.1f)", p.x, p.y, p.z);
    } else {
        std::snprintf(line, sizeof line, "target waypoint %d at (%.1f, %.1f, %.1f)", currentIndex,
                      destination.x, destination.y, destination.z);
    }
    panel.AddLine(line);
    if (player)
        std::snprintf(line, sizeof line, "sight %.1f m, player at %.1f m, escapes past %.1f m", seeDistance,
                      PlayerDistance(), escapeDistance);
    else
        std::snprintf(line, sizeof line, "sight %.1f m, no player", seeDistance);
    panel.AddLine(line);
    // The panel checks its links for null itself, so it can still draw when OnStart found some
    // missing.
    if (agent) {
        std::vector<Vec3> path = agent->Path();
        std::snprintf(line, sizeof line, "path %zu points, %.1f m left", path.size(),
                      agent->RemainingDistance());
        panel.AddLine(line);
        // A line needs two points. The path is moved away here, so its size is printed first.
        if (path.size() >= 2) panel.AddPath(std::move(path), isChasing ? kChasePath : kPatrolPath);
    }
}

}  // namespace nc
