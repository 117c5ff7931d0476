// The popup's timing and the promotion's links.
#include "game/flow/ShowGamesPopupManager.h"

#include "engine/app/AppServices.h"
#include "engine/core/Context.h"
#include "engine/core/Register.h"

namespace nc {

// Watches the menu's active flag every tick, keeps the social buttons in step with it and starts
// the popup's delay on the first tick that finds the menu shown. isShowed blocks further starts
// until the menu has been hidden.
NC_COMPONENT(ShowGamesPopupManager, NC_OP(PlayGame), NC_OP(HideUI))

void ShowGamesPopupManager::Tick() {
    const bool menuShown = menu->ActiveSelf();
    if (menuShown) social->SetActive(true);
    if (!isShowed && menuShown) {
        StartSequence(ShowPopup());
        isShowed = true;
    }
    if (!menuShown) {
        isShowed = false;
        social->SetActive(false);
    }
}

void ShowGamesPopupManager::PlayGame(std::string link) {
    Context().Get<AppServices>().OpenUrl(link);
}

void ShowGamesPopupManager::HideUI(SceneObject* ui) {
    ui->SetActive(false);
}

Sequence ShowGamesPopupManager::ShowPopup() {
    co_await WaitSeconds(kPopupDelaySeconds);
    // The draw gives 0 or 1, and 1 picks quarrelwickGame.
    SceneObject* popup = Context().random.Range(0, 2) == 1 ? quarrelwickGame : hollowmereGame;
    popup->SetActive(true);
}

}  // namespace nc
