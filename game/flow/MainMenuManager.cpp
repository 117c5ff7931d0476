// Page switching and the menu's ways out.
#include "game/flow/MainMenuManager.h"

#include "engine/app/AppServices.h"
#include "game/BuildSettings.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "game/flow/LoadingManager.h"

namespace nc {

// Every show and hide operation ends in SetPageShown, which switches one page by index. Play and
// quit raise the black panel at once, then wait in a sequence before they load a scene or ask the
// application to quit. MoreGames opens its page directly, with no panel or wait.
NC_COMPONENT(MainMenuManager, NC_OP(ShowMenu), NC_OP(ShowOptionMenu), NC_OP(ShowGameOption),
             NC_OP(ShowGraphiqueOption), NC_OP(ShowAudioOption), NC_OP(ShowMenuExitGame), NC_OP(HideMenu),
             NC_OP(PlayGame), NC_OP(MoreGames), NC_OP(QuitGame))

void MainMenuManager::SetPageShown(int index, bool shown) {
    // With three pages, 0 to 2 pass; -1 and 3 return before the list is indexed.
    if (index < 0 || index >= static_cast<int>(menus.size())) {
        Log::Warning("main menu: no page " + std::to_string(index) + " to " + (shown ? "show" : "hide") +
                     " (it has " + std::to_string(menus.size()) + ")");
        return;
    }
    menus[static_cast<std::size_t>(index)]->SetActive(shown);
}

void MainMenuManager::PlayGame() {
    blackPanle->SetActive(true);
    StartSequence(LoadGameLevel());
}

void MainMenuManager::MoreGames() {
    Context().Get<AppServices>().OpenUrl(kDeveloperPageUrl);
}

void MainMenuManager::QuitGame() {
    blackPanle->SetActive(true);
    StartSequence(QuitLevelGame());
}

Sequence MainMenuManager::LoadGameLevel() {
    co_await WaitSeconds(kLeaveDelaySeconds);
    // The target is stored first, and the loading scene starts loading it only after a key press.
    LoadingManager::LoadThroughLoadingScreen(Context().engine, kBedroomScene);
}

Sequence MainMenuManager::QuitLevelGame() {
    co_await WaitSeconds(kLeaveDelaySeconds);
    Context().Get<AppServices>().RequestQuit();
}

}  // namespace nc
