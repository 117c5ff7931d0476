// The maze's death screen: shown once the creature has caught the player; its restart button
// covers the screen and reloads the maze through the loading screen, its main-menu button leaves
// the same way, and its buttons' pointer events swap their pictures.
#pragma once

#include "engine/core/Object.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"

#include <memory>
#include <vector>

namespace nc {

class DeadScreenManager : public Component {
    NC_COMPONENT_BODY(DeadScreenManager)
public:
    NC_FIELD(SceneObject*, deadScreen) = nullptr;
    NC_FIELD(std::vector<ui::Image*>, imageBtn);
    NC_FIELD(SceneObject*, blackPanelLast) = nullptr;
    NC_FIELD(int, buttonIndex) = 0;

    static constexpr float kRestartDelaySeconds = 1.5f;
    static constexpr int kMazeScene = 3;

    void OnStart() override;
    // Shows the screen and frees the cursor for its buttons; again and again changes nothing.
    void ShowDeadScreen();
    void ActiveButtonIndex(int index) { buttonIndex = index; }
    void ChangeSprite(std::shared_ptr<Texture2D> picture);
    void Restart();
    void MainMenu();  // the same way out, to the main menu

private:
    Sequence RestartBackRoomLevel() { return LeaveFor(kMazeScene); }
    Sequence LeaveFor(int scene);
};

}  // namespace nc
