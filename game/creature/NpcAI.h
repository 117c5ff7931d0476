// The maze creature's behaviour: a patrol between random waypoints with waits, sight by distance
// alone, the chase and the escape, the catch that lifts the player to its head and brings up the
// death screen, and the sounds and breathing that tell the player how close it is.
#pragma once

#include "engine/anim/Rig.h"
#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Object.h"
#include "engine/debug/OverlayPanel.h"
#include "engine/nav/NavAgent.h"

#include <memory>
#include <vector>

namespace nc {

class AnimationManager;
class DeadScreenManager;
class HeadLookManager;
class KillZone;
class NpcAnimations;
class PlayerInvisibleManager;
class PlayerRaycast;

class NpcAI : public Component, public OverlayPanelListener {
    NC_COMPONENT_BODY(NpcAI)
public:
    NC_FIELD(NavAgent*, agent) = nullptr;
    NC_FIELD(NpcAnimations*, npcAnimations) = nullptr;
    NC_FIELD(float, walkSpeed) = 1.5f;
    NC_FIELD(float, sprintSpeed) = 3.0f;  // replaced at start by twice walkSpeed
    NC_FIELD(float, stopDistance) = 0.5f;
    NC_FIELD(float, minTime) = 2.0f;
    NC_FIELD(float, maxTime) = 5.0f;
    NC_FIELD(KillZone*, killZone) = nullptr;
    NC_FIELD(SoundSource*, voiceSrc) = nullptr;
    NC_FIELD(std::shared_ptr<SoundClip>, seeVoice);
    NC_FIELD(std::shared_ptr<SoundClip>, killVoice);
    NC_FIELD(bool, shotSeeSoundOnce) = false;
    NC_FIELD(bool, shotKillSoundOnce) = false;
    NC_FIELD(std::vector<SceneObject*>, waypoints);
    NC_FIELD(Vec3, destination){};
    NC_FIELD(int, lastIndex) = -1;
    NC_FIELD(int, currentIndex) = 0;
    NC_FIELD(bool, canPatrol) = true;
    NC_FIELD(bool, isChasing) = false;
    NC_FIELD(bool, isKilling) = false;
    NC_FIELD(SceneObject*, player) = nullptr;
    NC_FIELD(SceneObject*, cameraPlayer) = nullptr;
    NC_FIELD(SceneObject*, playerUI) = nullptr;
    NC_FIELD(float, seeDistance) = 10.0f;
    NC_FIELD(float, killDistance) = 1.0f;  // carried for the designers; the kill zone decides the catch
    NC_FIELD(float, escapeDistance) = 20.0f;
    NC_FIELD(float, lookSpeed) = 5.0f;
    NC_FIELD(float, shakeDistance) = 6.0f;
    NC_FIELD(PlayerRaycast*, raycast) = nullptr;
    NC_FIELD(bool, canShake) = false;
    NC_FIELD(Rig*, headRig) = nullptr;
    NC_FIELD(Rig*, chainIKRig) = nullptr;
    NC_FIELD(SceneObject*, head) = nullptr;
    NC_FIELD(SceneObject*, playerModle) = nullptr;
    NC_FIELD(SceneObject*, chainIktarget) = nullptr;
    NC_FIELD(HeadLookManager*, headLook) = nullptr;
    NC_FIELD(AnimationManager*, playerAnimation) = nullptr;
    NC_FIELD(SoundSource*, atmoSrc) = nullptr;
    NC_FIELD(SoundSource*, aimMusicSrc) = nullptr;
    NC_FIELD(std::shared_ptr<SoundClip>, chasingMusic);
    NC_FIELD(SoundSource*, feedbackSrc) = nullptr;
    NC_FIELD(std::shared_ptr<SoundClip>, closeFeedbackClip);
    NC_FIELD(std::shared_ptr<SoundClip>, seeingPlayerFeedbackClip);
    NC_FIELD(std::shared_ptr<SoundClip>, escapePlayerFeedbackClip);
    NC_FIELD(std::shared_ptr<SoundClip>, killPlayerFeedbackClip);
    NC_FIELD(bool, playcloseFeedbackSoundOnce) = false;
    NC_FIELD(bool, playescapeFeedbackSoundOnce) = false;
    NC_FIELD(SoundSource*, breathPlayer) = nullptr;
    NC_FIELD(std::shared_ptr<SoundClip>, normalBreathClip);
    NC_FIELD(std::shared_ptr<SoundClip>, scaryBreathClip);
    NC_FIELD(SoundSource*, voicePlayerSrc) = nullptr;
    NC_FIELD(std::shared_ptr<SoundClip>, scareVoiceSound);
    NC_FIELD(std::shared_ptr<SoundClip>, scareDeadSound);
    NC_FIELD(DeadScreenManager*, deadScreen) = nullptr;
    NC_FIELD(std::shared_ptr<SoundClip>, showDeadScreenClip);
    NC_FIELD(bool, playShowDeadScreenClip) = false;
    NC_FIELD(PlayerInvisibleManager*, invisibleManager) = nullptr;
    // Set by PauseAI, cleared by RestAI: the creature stands still while the pause menu is open.
    NC_FIELD(bool, isPaused) = false;

    // Where the arm lifts the caught player, in the parent space of chainIktarget.
    static constexpr Vec3 kLiftedTarget{-0.84f, 2.49f, 0.0f};
    static constexpr float kDeadScreenDelaySeconds = 0.7f;

    void OnStart() override;
    void Tick() override;
    void PhysicsTick() override;

    void PauseAI();
    void RestAI();
    void StopChasinMusic() { aimMusicSrc->Stop(); }

    // The developer overlay's creature panel: state, target, sight, and the path it walks.
    void OnOverlayPanel(OverlayPanel& panel) override;

private:
    const char* StateName() const;
    float PlayerDistance() const;
    void Chase();
    void KillPlayer();
    void CheckPlayerEscape();
    void Patrol();
    void CheckDestination();
    void CheckShakeDistance();
    void SmothLook();
    void SetBreath(const std::shared_ptr<SoundClip>& clip, float volume);
    void PickNextWaypoint();
    Sequence NextDestination();
    Sequence MoveToTop();
};

}  // namespace nc
