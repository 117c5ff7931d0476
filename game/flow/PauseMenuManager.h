// The levels' pause menu: one operation toggles it, halting the creature, the player's control and
// animations, the camera's noise, the on-screen controls and the music, and undoing each on resume;
// another leaves for the main menu behind a black panel. Losing focus pauses through the menu and
// mutes; an ad holds the level still without the menu. The menu and the ad are two holds on the
// player's control: the level goes on once neither holds it, and control comes back only if no one
// else (a cutscene, the call, the death screen) still holds it.
#pragma once

#include "engine/ads/AdService.h"
#include "engine/app/AppServices.h"
#include "engine/anim/Animator.h"
#include "engine/anim/FollowCamera.h"
#include "engine/anim/NoiseProfile.h"
#include "engine/audio/MixerLayout.h"
#include "engine/core/Object.h"

#include "game/player/PlayerControl.h"

#include <memory>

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
    // Under an ad the level holds still as if paused, without the menu.
    void OnAdScreen(bool showing) override;
    // Toggles the menu and pauses or resumes the level; nothing once the level is being left.
    void ShowPauseMenu();
    void MainMenu();

private:
    // The menu's and the ad's holds: the level stills with the first and goes on after the last.
    void Take(ControlHold hold);
    void Let(ControlHold hold);
    static bool Stilled() {
        return PlayerControl::Held(ControlHold::Pause) || PlayerControl::Held(ControlHold::Ad);
    }
    void Pause();
    void Resume();
    void SetMusic(float db);
    Sequence LaodMainMenu();
};

}  // namespace nc
