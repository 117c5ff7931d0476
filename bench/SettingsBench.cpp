// A volume slider dragged on the audio page: what one change costs the frame (the clamp, the
// decibels, the mixer, the label and the write to the store, whose file follows in the background).
#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/prefs/Prefs.h"
#include "engine/setup/EngineBuilder.h"
#include "engine/ui/Slider.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace nc {
namespace {

void BM_AudioSettings_SliderDrag(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "nightcall-bench-prefs";
    std::filesystem::remove_all(folder);
    Engine engine(NC_CONTENT_DIR);
    const auto modules = EngineBuilder().Audio(AudioOutput::Silent).Build(engine);
    Prefs prefs(folder);
    engine.Context().Provide<Prefs>(&prefs);
    SceneData data;
    std::string error;
    if (!ParseSceneText(
            NC_CONTENT_DIR, "scenes/bench.json",
            R"({"name": "bench", "objects": [{"prefab": "prefabs/ui/audio_options.json", "name": "A"}]})",
            data, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::unique_ptr<Scene> scene = InstantiateScene(engine.Context(), data, error);
    scene->EndLoad();
    engine.SetScene(std::move(scene));
    engine.Frame(1.0 / 60.0);
    auto* music = engine.ActiveScene()->Find("A/Page/Music")->GetComponent<ui::Slider>();
    float value = 0.5f;
    for (auto _ : state) {
        value = value > 0.5f ? 0.25f : 0.75f;
        music->SetValue(value);
    }
    state.SetItemsProcessed(state.iterations());
    engine.Shutdown();
    prefs.Flush();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_AudioSettings_SliderDrag);

}  // namespace
}  // namespace nc
