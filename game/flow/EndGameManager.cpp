// The wait for the closing cutscene and the way back to the menu.
#include "game/flow/EndGameManager.h"

#include "engine/core/Context.h"
#include "engine/core/Register.h"
#include "game/ads/MediationSdk.h"
#include "game/flow/LoadingManager.h"

namespace nc {

NC_COMPONENT(EndGameManager)

void EndGameManager::Tick() {
    if (isStart) return;
    StartSequence(LaodMainMenu());
    isStart = true;
}

Sequence EndGameManager::LaodMainMenu() {
    co_await WaitSeconds(endCustcene->duration);
    mediationSdk->ShowAd();
    LoadingManager::LoadThroughLoadingScreen(Context().engine, LoadingManager::kMainMenuScene);
}

}  // namespace nc
