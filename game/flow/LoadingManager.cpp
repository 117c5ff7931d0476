// The press rule and the background load of the loading scene.
#include "game/flow/LoadingManager.h"

#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/input/Input.h"

namespace nc {

int LoadingManager::loadSceneIndex = 0;

NC_COMPONENT(LoadingManager)
NC_STATIC(LoadingManager, loadSceneIndex)

void LoadingManager::LoadThroughLoadingScreen(Engine& engine, int target) {
    loadSceneIndex = target;
    engine.LoadScene(kLoadingScene);
}

void LoadingManager::Tick() {
    if (isLoad || !Context().Get<Input>().AnyKeyDown()) return;
    pressToLoadText->SetActive(false);
    loadSliderObj->SetActive(true);
    StartSequence(LoadAsyncOperation());
    isLoad = true;
}

Sequence LoadingManager::LoadAsyncOperation() {
    Engine& engine = Context().engine;
    const int target = loadSceneIndex;
    std::shared_ptr<AsyncLoad> load = engine.LoadSceneAsync(target);
    while (load->Progress() < 1.0f && !load->IsDone()) {
        loadingSlider->SetValue(load->Progress());
        co_await WaitEndOfFrame();
    }
    // Read in full is not yet in place: that happens at the end of the frame that finds it read.
    const AsyncLoad* loading = load.get();  // kept alive by `load`, a local of this sequence
    co_await WaitUntil([loading] { return loading->IsDone(); });
    // A good load has taken over by the next frame and ended this sequence with its scene. One that
    // failed (no such scene, a broken file, already logged) would leave the player here for good:
    // go back to the main menu instead.
    co_await WaitFrame();
    if (target == kMainMenuScene) co_return;
    Log::Error("loading: scene " + std::to_string(target) + " could not be loaded; back to the main menu");
    loadSceneIndex = kMainMenuScene;
    engine.LoadScene(kMainMenuScene);
}

}  // namespace nc
