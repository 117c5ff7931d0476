// The boot scene's start rule and its two timed steps.
#include "game/flow/StartGameSceneController.h"

#include "engine/core/Context.h"
#include "engine/core/Register.h"
#include "game/ads/MediationSdk.h"
#include "game/flow/LoadingManager.h"

namespace nc {

NC_COMPONENT(StartGameSceneController)

void StartGameSceneController::OnCreate() {
    vPlayer->SetClip(vClip);
    vPlayer->Prepare();
}

// A clip that can never be prepared (logged by the player) counts as one of no length: the boot
// goes on in the frame it would have started playing, so its timing stays the same.
void StartGameSceneController::Tick() {
    if (vPlayed) return;
    const bool ready = vPlayer->IsPrepared() && !vPlayer->IsPlaying();
    if (!ready && !vPlayer->PrepareFailed()) return;
    vPlayed = true;
    if (ready) vPlayer->Play();
    StartSequence(ShowWarningPanel());
}

Sequence StartGameSceneController::ShowWarningPanel() {
    co_await WaitSeconds(5.0f);
    vPlayer->Stop();
    warningPanel->SetActive(true);
    StartSequence(LaodMainMenu());
}

Sequence StartGameSceneController::LaodMainMenu() {
    co_await WaitSeconds(5.0f);
    ads->ShowAd();
    warningPanel->SetActive(false);
    LoadingManager::LoadThroughLoadingScreen(Context().engine, LoadingManager::kMainMenuScene);
}

}  // namespace nc
