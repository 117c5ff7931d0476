// The main menu's pages, shown and hidden by index from their buttons, and the ways out of the
// menu: into the game, to the studio's page of games, and out of the application.
#pragma once

#include "engine/core/Object.h"

#include <vector>

namespace nc {

class MainMenuManager : public Component {
    NC_COMPONENT_BODY(MainMenuManager)
public:
    NC_FIELD(std::vector<SceneObject*>, menus);    // the pages; which index is which page is scene data
    NC_FIELD(SceneObject*, blackPanle) = nullptr;  // covers the menu while the game starts or quits

    static constexpr float kLeaveDelaySeconds = 1.5f;
    static constexpr int kBedroomScene = 2;

    // The show operations differ only in the page their buttons pass. None hides another page:
    // a button that replaces a page hides the old one with HideMenu. An index with no page is
    // logged and changes nothing.
    void ShowMenu(int menuIndex) { SetPageShown(menuIndex, true); }
    void ShowOptionMenu(int optionIndex) { SetPageShown(optionIndex, true); }
    void ShowGameOption(int optionGameIndex) { SetPageShown(optionGameIndex, true); }
    void ShowGraphiqueOption(int graphiqueMenuIndex) { SetPageShown(graphiqueMenuIndex, true); }
    void ShowAudioOption(int audioMenuIndex) { SetPageShown(audioMenuIndex, true); }
    void ShowMenuExitGame(int menuExitGameIndex) { SetPageShown(menuExitGameIndex, true); }
    void HideMenu(int index) { SetPageShown(index, false); }

    // Each press starts its own wait; the first to end leaves.
    void PlayGame();
    void MoreGames();  // the studio's page of games (a build setting)
    void QuitGame();

private:
    void SetPageShown(int index, bool shown);
    Sequence LoadGameLevel();
    Sequence QuitLevelGame();
};

}  // namespace nc
