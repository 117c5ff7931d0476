// Pausing, resuming and leaving a level for the main menu.
#include "game/flow/PauseMenuManager.h"

#include "engine/audio/AudioCodecs.h"
#include "engine/audio/AudioMixers.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Context.h"
#include "engine/core/Register.h"
#include "engine/input/Input.h"
#include "game/creature/NpcAI.h"
#include "game/creature/RequiredLinks.h"
#include "game/flow/LoadingManager.h"
#include "game/player/ControlGate.h"
#include "game/settings/AudioSettingsManager.h"

namespace nc {

NC_COMPONENT(PauseMenuManager, NC_OP(ShowPauseMenu), NC_OP(MainMenu))

void PauseMenuManager::OnStart() {
    if (!RequireLinks(*this, {{"pauseMenu", pauseMenu},
                              {"aiAnimator", ai && !aiAnimator ? nullptr : this},
                              {"playerUI", playerUI},
                              {"playerAnimator", playerAnimator},
                              {"gameAudioMixer", gameAudioMixer.IsSet() ? this : nullptr},
                              {"audioManager", audioManager},
                              {"cmv", cmv},
                              {"idleSettings", idleSettings.get()},
                              {"pauseSettings", pauseSettings.get()},
                              {"blackPanelLast", blackPanelLast}}))
        return;
    pauseMenu->SetActive(false);
    blackPanelLast->SetActive(false);
}

void PauseMenuManager::ShowPauseMenu() {
    if (!Enabled()) return;  // switched off for want of its wiring (logged at start)
    // Once the level is being left, a resume would give control back behind the black panel.
    if (blackPanelLast->ActiveSelf()) return;
    pauseMenu->SetActive(!pauseMenu->ActiveSelf());
    if (heldForAd_) return;  // already held still; the ad's end sees where the menu is
    if (pauseMenu->ActiveSelf())
        Pause();
    else
        Resume();
}

void PauseMenuManager::Pause() {
    if (ai) {
        ai->PauseAI();
        aiAnimator->speed = 0.0f;
    }
    SetPlayerControl(false);
    cmv->noiseProfile = pauseSettings;
    playerUI->SetActive(false);
    SetMusic(AudioMixers::kSilenceDb);
    playerAnimator->speed = 0.0f;
    // The menu's buttons need the pointer.
    if (Input* input = Context().Find<Input>()) {
        cursorWasLocked_ = input->CursorLocked();
        input->SetCursorLocked(false);
    }
}

void PauseMenuManager::Resume() {
    Restore({.noise = idleSettings});
}

PauseMenuManager::LevelState PauseMenuManager::Current() const {
    return {FirstPersonController::canMove, FirstPersonController::canLook,
            playerUI->ActiveSelf(),         cmv->noiseProfile,
            ai ? aiAnimator->speed : 1.0f,  playerAnimator->speed,
            pauseMenu->ActiveSelf()};
}

void PauseMenuManager::Restore(const LevelState& state) {
    if (ai) {
        ai->RestAI();
        aiAnimator->speed = state.aiSpeed;
    }
    FirstPersonController::canMove = state.canMove;
    FirstPersonController::canLook = state.canLook;
    cmv->noiseProfile = state.noise;
    SetMusic(audioManager->musicVolumeValue);
    playerUI->SetActive(state.playerUIShown);
    playerAnimator->speed = state.playerSpeed;
    if (Input* input = Context().Find<Input>()) input->SetCursorLocked(cursorWasLocked_);
}

void PauseMenuManager::OnFocus(bool focused) {
    if (focused || !Enabled()) return;
    if (AudioModule* audio = Context().Find<AudioModule>()) audio->SetMuted(MuteReason::FocusLost, true);
    if (!pauseMenu->ActiveSelf()) ShowPauseMenu();
}

void PauseMenuManager::OnAdScreen(bool showing) {
    if (!Enabled()) return;
    if (showing) {
        // A level being left is not held: its scene is about to end, and a resume after the ad
        // would hand control back behind the black panel.
        if (heldForAd_ || blackPanelLast->ActiveSelf()) return;
        heldForAd_ = Current();
        if (!heldForAd_->underMenu) Pause();
        return;
    }
    if (!heldForAd_) return;
    const LevelState before = *heldForAd_;
    heldForAd_.reset();
    if (pauseMenu->ActiveSelf()) return;  // the menu keeps the level paused; its resume undoes it
    if (before.underMenu)
        Resume();  // the menu was closed under the ad, which holds only as long as it shows
    else
        Restore(before);
}

void PauseMenuManager::SetMusic(float db) {
    if (AudioMixers* mixers = Context().Find<AudioMixers>()) mixers->SetFloat(gameAudioMixer, "musicVol", db);
}

void PauseMenuManager::MainMenu() {
    blackPanelLast->SetActive(true);
    StartSequence(LaodMainMenu());
}

Sequence PauseMenuManager::LaodMainMenu() {
    co_await WaitSeconds(kLeaveDelaySeconds);
    LoadingManager::LoadThroughLoadingScreen(Context().engine, LoadingManager::kMainMenuScene);
}

}  // namespace nc
