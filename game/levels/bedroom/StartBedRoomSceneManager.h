// The bedroom's opening: the cutscene with the player frozen and the controls hidden, then the
// start poses, the controls and breathing, the release of the level's events and the first-time hint.
#pragma once

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Object.h"
#include "engine/timeline/CutsceneAsset.h"
#include "engine/timeline/CutscenePlayer.h"
#include "game/player/HintManager.h"

#include <memory>

namespace nc {

class StartBedRoomSceneManager : public Component {
    NC_COMPONENT_BODY(StartBedRoomSceneManager)
public:
    static constexpr float kHintDelaySeconds = 1.5f;

    NC_FIELD(CutscenePlayer*, playerPlayble) = nullptr;
    NC_FIELD(std::shared_ptr<CutsceneAsset>, startBedCutscene);  // its duration is the opening's
    NC_FIELD(SceneObject*, playerDefTrans) = nullptr;            // the player's start pose (local)
    NC_FIELD(SceneObject*, playerTrans) = nullptr;
    NC_FIELD(SceneObject*, cameraRootTrans) = nullptr;
    NC_FIELD(SceneObject*, cameraDefRootTrans) = nullptr;  // the camera root's start pose (local)
    NC_FIELD(SceneObject*, breathSrc) = nullptr;
    NC_FIELD(SceneObject*, mobileGamePlayUI) = nullptr;
    NC_FIELD(SceneObject*, blackCanvas) = nullptr;
    NC_FIELD(SceneObject*, HintUI) = nullptr;
    NC_FIELD(HintManager*, hint) = nullptr;
    NC_FIELD(SoundSource*, hintSrc) = nullptr;
    NC_FIELD(std::shared_ptr<SoundClip>, showTutoSound);

    // Set once when the first opening of the run ends; a later visit finds it already set.
    static bool isStartSceneEnd;

    void OnStart() override;

    void HideUIObjectiveHint();  // the first-time hint's close control

private:
    Sequence StartGame();
    Sequence ShowObjectivesHint();
};

}  // namespace nc
