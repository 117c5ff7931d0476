// Pausing, resuming and leaving a level for the main menu.
#include "game/flow/PauseMenuManager.h"

#include "engine/audio/AudioCodecs.h"
#include "engine/audio/AudioMixers.h"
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
    if (ai) {
        ai->RestAI();
        aiAnimator->speed = 1.0f;
    }
    SetPlayerControl(true);
    cmv->noiseProfile = idleSettings;
    SetMusic(audioManager->musicVolumeValue);
    playerUI->SetActive(true);
    playerAnimator->speed = 1.0f;
    if (Input* input = Context().Find<Input>()) input->SetCursorLocked(cursorWasLocked_);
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
