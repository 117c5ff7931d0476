// The loading scene: waits for a press, then loads the scene the caller asked for in the background
// with a progress bar, and lets it take over.
#pragma once

#include "engine/core/Object.h"
#include "engine/ui/ProgressBar.h"

namespace nc {

class Engine;

class LoadingManager : public Component {
    NC_COMPONENT_BODY(LoadingManager)
public:
    // The scene to load next; every caller sets it before it switches to the loading scene.
    static int loadSceneIndex;
    static constexpr int kLoadingScene = 5;
    static constexpr int kMainMenuScene = 1;

    NC_FIELD(ui::ProgressBar*, loadingSlider) = nullptr;
    NC_FIELD(SceneObject*, loadSliderObj) = nullptr;
    NC_FIELD(SceneObject*, pressToLoadText) = nullptr;
    NC_FIELD(bool, isLoad) = false;

    // The way every caller changes scenes: remember the target, then switch to the loading scene.
    static void LoadThroughLoadingScreen(Engine& engine, int target);

    void OnStart() override { isLoad = false; }
    void Tick() override;

private:
    Sequence LoadAsyncOperation();
};

}  // namespace nc
