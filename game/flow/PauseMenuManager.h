// The levels' pause menu: one operation toggles it, halting the creature, the player's control and
// animations, the camera's noise, the on-screen controls and the music, and undoing each on resume;
// another leaves for the main menu behind a black panel. Losing focus pauses through the menu and
// mutes; an ad holds the level still without the menu.
#pragma once

#include "engine/ads/AdService.h"
#include "engine/app/AppServices.h"
#include "engine/anim/Animator.h"
#include "engine/anim/FollowCamera.h"
#include "engine/anim/NoiseProfile.h"
#include "engine/audio/MixerLayout.h"
#include "engine/core/Object.h"

#include <memory>
#include <optional>

namespace nc {

class AudioSettingsManager;
class NpcAI;

class PauseMenuManager : public Component, public FocusListener, public AdScreenListener {
    NC_COMPONENT_BODY(PauseMenuManager)
public:
    NC_FIELD(SceneObject*, pauseMenu) = nullptr;  // shown while paused: the only pause state
    NC_FIELD(NpcAI*, ai) = nullptr;               // none in a level without the creature
    NC_FIELD(Animator*, aiAnimator) = nullptr;
    NC_FIELD(SceneObject*, playerUI) = nullptr;
    NC_FIELD(Animator*, playerAnimator) = nullptr;
    NC_FIELD(AudioMixer, gameAudioMixer);
    NC_FIELD(AudioSettingsManager*, audioManager) = nullptr;
    NC_FIELD(FollowCamera*, cmv) = nullptr;
    NC_FIELD(std::shared_ptr<NoiseProfile>, idleSettings);
    NC_FIELD(std::shared_ptr<NoiseProfile>, pauseSettings);
    NC_FIELD(SceneObject*, blackPanelLast) = nullptr;

    static constexpr float kLeaveDelaySeconds = 1.5f;

    void OnStart() override;
    // A loss of focus mutes the whole output and pauses through the menu unless already paused;
    // focus back leaves the menu open (the audio module unmutes).
    void OnFocus(bool focused) override;
    // Under an ad the level holds still as if paused, without the menu, and goes on as it was.
    void OnAdScreen(bool showing) override;
    // Toggles the menu and pauses or resumes the level; nothing once the level is being left.
    void ShowPauseMenu();
    void MainMenu();

private:
    // What a pause changes and a resume gives back.
    struct LevelState {
        bool canMove = true;
        bool canLook = true;
        bool playerUIShown = true;
        std::shared_ptr<NoiseProfile> noise;
        float aiSpeed = 1.0f;
        float playerSpeed = 1.0f;
        bool underMenu = false;  // taken while the menu was open
    };

    void Pause();
    void Resume();
    LevelState Current() const;
    void Restore(const LevelState& state);
    void SetMusic(float db);
    Sequence LaodMainMenu();

    bool cursorWasLocked_ = true;          // restored on resume, so a page that had freed it keeps it free
    std::optional<LevelState> heldForAd_;  // the level as the ad on screen found it
};

}  // namespace nc
