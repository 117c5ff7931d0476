// The per-frame cost of the shown graphics page: six choice buttons checking the store and
// painting the current choices, and a level's post-processing switch.
#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/QualitySettings.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace nc::bench {
namespace {

// Times whole engine frames while the graphics options page is showing. The scene is written here
// as JSON: the post-processing object, and a manager that refers to it and to the settings
// component on a prefab child, whose Page is overridden to active. The benchmark parses and
// instantiates this text, ends the load, hands the scene to the engine and then runs frames.
const char* kPage = R"({"name": "page", "objects": [
  {"name": "PostProcessing"},
  {"name": "Quality", "components": [{"type": "PostProcessingManager", "ppp": "#PostProcessing",
      "settingsManager": "#Quality/GraphicsOptions:QualitySettingsManager"}],
   "children": [{"prefab": "prefabs/ui/graphics_options.json", "name": "GraphicsOptions",
                 "overrides": {"Page": {"active": true}}}]}]})";

void BM_QualitySettings_GraphicsPageFrame(benchmark::State& state) {
    Engine engine{NC_CONTENT_DIR};
    Prefs prefs{""};  // in memory only
    QualitySettings quality;
    engine.Context().Provide<Prefs>(&prefs);
    engine.Context().Provide<QualitySettings>(&quality);
    SceneData data;
    std::string error;
    std::unique_ptr<Scene> scene;
    // If parsing fails, scene stays null, so the one check below catches both failures and prints
    // the error.
    if (ParseSceneText(NC_CONTENT_DIR, "scenes/page.json", kPage, data, error))
        scene = InstantiateScene(engine.Context(), data, error);
    if (!scene) {
        std::fprintf(stderr, "bench: the graphics page: %s\n", error.c_str());
        std::exit(1);
    }
    scene->EndLoad();
    engine.SetScene(std::move(scene));
    // One frame outside the timing, so that work done only on the first frame does not count.
    engine.Frame(1.0 / 60.0);
    for (auto _ : state) engine.Frame(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QualitySettings_GraphicsPageFrame);

}  // namespace
}  // namespace nc::bench
