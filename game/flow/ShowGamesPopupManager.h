// The main page's promotion: social buttons shown with the page, and, seven seconds after the page
// comes up, a popup for one of the studio's two other games, drawn at random.
#pragma once

#include "engine/core/Object.h"

#include <string>

namespace nc {

class ShowGamesPopupManager : public Component {
    NC_COMPONENT_BODY(ShowGamesPopupManager)
public:
    NC_FIELD(SceneObject*, menu) = nullptr;    // the main page; its own active flag is watched
    NC_FIELD(SceneObject*, social) = nullptr;  // shown exactly while the page is
    NC_FIELD(SceneObject*, hollowmereGame) = nullptr;
    NC_FIELD(SceneObject*, quarrelwickGame) = nullptr;
    NC_FIELD(bool, isShowed) = false;  // a popup is on its way for this showing of the page

    static constexpr float kPopupDelaySeconds = 7.0f;

    void Tick() override;
    // A promoted game's store page (or a social page); only addresses the platform allows open.
    void PlayGame(std::string link);
    void HideUI(SceneObject* ui);

private:
    Sequence ShowPopup();
};

}  // namespace nc
