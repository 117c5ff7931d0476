// Pausing, resuming and leaving a level for the main menu.
#include "game/flow/PauseMenuManager.h"

#include "engine/audio/AudioCodecs.h"
#include "engine/audio/AudioMixers.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Context.h"
#include "engine/core/Register.h"
#include "game/creature/NpcAI.h"
#include "game/creature/RequiredLinks.h"
#include "game/flow/LoadingManager.h"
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
    if (pauseMenu->ActiveSelf())
        Take(ControlHold::Pause);
    else
        Let(ControlHold::Pause);
}

void PauseMenuManager::Take(ControlHold hold) {
    const bool stilled = Stilled();
    PlayerControl::Hold(Context(), hold);  // the menu's and the ad's buttons get the pointer
    if (!stilled) Pause();
}

void PauseMenuManager::Let(ControlHold hold) {
    if (!PlayerControl::Held(hold)) return;
    PlayerControl::Release(Context(), hold);
    if (!Stilled()) Resume();
}

void PauseMenuManager::Pause() {
    if (ai) {
        ai->PauseAI();
        aiAnimator->speed = 0.0f;
    }
    cmv->noiseProfile = pauseSettings;
    playerUI->SetActive(false);
    SetMusic(AudioMixers::kSilenceDb);
    playerAnimator->speed = 0.0f;
}

void PauseMenuManager::Resume() {
    if (ai) {
        ai->RestAI();
        aiAnimator->speed = 1.0f;
    }
    cmv->noiseProfile = idleSettings;
    SetMusic(audioManager->musicVolumeValue);
    // Over the call, the opening or the death screen the interface stays hidden.
    playerUI->SetActive(!PlayerControl::InterfaceHidden());
    playerAnimator->speed = 1.0f;
}

void PauseMenuManager::OnFocus(bool focused) {
    if (focused || !Enabled()) return;
    if (AudioModule* audio = Context().Find<AudioModule>()) audio->SetMuted(MuteReason::FocusLost, true);
    if (!pauseMenu->ActiveSelf()) ShowPauseMenu();
}

void PauseMenuManager::OnAdScreen(bool showing) {
    if (!Enabled()) return;
    if (!showing) return Let(ControlHold::Ad);
    // A level being left is not held: its scene is about to end, and a resume after the ad would
    // start the level again behind the black panel.
    if (!blackPanelLast->ActiveSelf()) Take(ControlHold::Ad);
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
