// The levels' pause menu: one operation toggles it, halting the creature, the player's control and
// animations, the camera's noise, the on-screen controls and the music, and undoing each on resume;
// another leaves for the main menu behind a black panel.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/anim/FollowCamera.h"
#include "engine/anim/NoiseProfile.h"
#include "engine/audio/MixerLayout.h"
#include "engine/core/Object.h"

#include <memory>

namespace nc {

class AudioSettingsManager;
class NpcAI;

class PauseMenuManager : public Component {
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
    // Toggles the menu and pauses or resumes the level; nothing once the level is being left.
    void ShowPauseMenu();
    void MainMenu();

private:
    void Pause();
    void Resume();
    void SetMusic(float db);
    Sequence LaodMainMenu();

    bool cursorWasLocked_ = true;  // restored on resume, so a page that had freed it keeps it free
};

}  // namespace nc
