// The maze's opening: the fall into the maze as a cutscene with the player's control frozen, then
// the camera handed back to the player at the start marker, and the tutorial 1.5 s later.
#pragma once

#include "engine/core/Object.h"
#include "engine/timeline/CutsceneAsset.h"
#include "engine/timeline/CutscenePlayer.h"

#include <memory>

namespace nc {

class TutoManager;

class StartBackroomScene : public Component {
    NC_COMPONENT_BODY(StartBackroomScene)
public:
    NC_FIELD(std::shared_ptr<CutsceneAsset>, cutscenePlayableAsset);
    NC_FIELD(CutscenePlayer*, sceneDirector) = nullptr;
    NC_FIELD(SceneObject*, playerUI) = nullptr;
    NC_FIELD(SceneObject*, playerTrans) = nullptr;
    NC_FIELD(SceneObject*, defPlayerTras) = nullptr;       // the start marker
    NC_FIELD(SceneObject*, playerCamRootTrans) = nullptr;  // driven by the cutscene while it plays
    NC_FIELD(SceneObject*, defPlayerRootTrans) = nullptr;  // for the level's readers; unused here
    NC_FIELD(SceneObject*, playerCamRootParent) = nullptr;
    NC_FIELD(SceneObject*, brethSrcObj) = nullptr;
    NC_FIELD(SceneObject*, blackScreen) = nullptr;
    NC_FIELD(bool, isOne) = false;  // for the level's readers; unused here
    NC_FIELD(TutoManager*, tutoManager) = nullptr;

    // Where the camera root sits under its parent once the player has it back.
    static constexpr Vec3 kCameraRootPosition{-0.1867497f, 1.489f, 0.6266398f};
    static constexpr float kTutorialDelaySeconds = 1.5f;

    void OnStart() override;

private:
    Sequence EndStartScene();
    Sequence ShowTuto();
};

}  // namespace nc
