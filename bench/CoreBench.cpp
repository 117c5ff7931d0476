// Frame loop, sequence and scene-load costs of the engine core.
#include "engine/core/Engine.h"
#include "engine/core/Register.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Log.h"

#include <benchmark/benchmark.h>

namespace nc {

namespace {

// Times three loads: a frame with an empty scene, a frame that resumes 10000 waiting sequences,
// and a scene going from JSON text to live objects. BenchWaiter serves the last two. Its endless
// sequence is the work of the second, and its fields carry the names that SceneText writes for the
// third. Each benchmark builds its engine and input before its timed loop.
class BenchWaiter : public Component {
    NC_COMPONENT_BODY(BenchWaiter)
public:
    NC_FIELD(float, speed) = 1.0f;
    NC_FIELD(Vec3, offset){};
    NC_FIELD(SceneObject*, target) = nullptr;
    int resumed = 0;
    // Waits again after every resume and never returns, so the number of live sequences stays
    // constant however many frames are timed.
    Sequence WaitForever() {
        for (;;) {
            co_await WaitFrame();
            ++resumed;
        }
    }
};

}  // namespace

NC_COMPONENT(BenchWaiter)

namespace {

void BM_Core_FrameLoop(benchmark::State& state) {
    Engine engine(NC_CONTENT_DIR);
    engine.SetScene(std::make_unique<Scene>(engine.Context(), "empty", 0));
    for (auto _ : state) engine.Frame(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Core_FrameLoop);

void BM_Core_SequenceResume(benchmark::State& state) {
    Engine engine(NC_CONTENT_DIR);
    auto scene = std::make_unique<Scene>(engine.Context(), "waiters", 0);
    constexpr int kSequences = 10000;
    std::vector<BenchWaiter*> waiters;
    // 10000 / 100 makes 100 objects, and each starts 100 sequences below, which gives back
    // kSequences.
    for (int i = 0; i < kSequences / 100; ++i)
        waiters.push_back(
            scene->CreateObject(std::string("W").append(std::to_string(i)))->AddComponent<BenchWaiter>());
    Scene* raw = scene.get();
    engine.SetScene(std::move(scene));
    (void)raw;
    // The pointers collected above still hold: moving the unique_ptr hands over the same Scene
    // object and relocates no component.
    for (BenchWaiter* w : waiters)
        for (int k = 0; k < 100; ++k) w->StartSequence(w->WaitForever());
    for (auto _ : state) engine.Frame(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * kSequences);  // items/s: resumes per second
}
BENCHMARK(BM_Core_SequenceResume);

// The count includes parents and children: each group is one parent and four children, so 5000
// gives 1000 groups. A count that is not a multiple of five is rounded down: 12 gives two groups,
// ten objects.
std::string SceneText(int objects) {
    Json doc = {{"name", "bench"}, {"objects", Json::array()}};
    for (int i = 0; i < objects / 5; ++i) {
        Json group = {
            {"name", "G" + std::to_string(i)}, {"position", {i, 0, 0}}, {"children", Json::array()}};
        // Turns of 0, 90, 180 and 270 degrees. The target names the child's own parent, so every
        // component also carries an object reference.
        for (int k = 0; k < 4; ++k)
            group["children"].push_back({{"name", "C" + std::to_string(k)},
                                         {"rotation", {0, 90 * k, 0}},
                                         {"components",
                                          {{{"type", "BenchWaiter"},
                                            {"speed", 2.5},
                                            {"offset", {1, 2, 3}},
                                            {"target", "#G" + std::to_string(i)}}}}});
        doc["objects"].push_back(group);
    }
    return doc.dump();
}

void BM_Core_LoadScene5000(benchmark::State& state) {
    // Made once before the loop, so that writing the JSON is not timed.
    const std::string text = SceneText(5000);
    Engine engine(NC_CONTENT_DIR);
    for (auto _ : state) {
        // Data and scene are locals of the round, so destroying them is timed along with parsing
        // and instantiating.
        SceneData data;
        std::string error;
        if (!ParseSceneText(NC_CONTENT_DIR, "bench.json", text, data, error))
            state.SkipWithError(error.c_str());
        auto scene = InstantiateScene(engine.Context(), data, error);
        if (!scene) state.SkipWithError(error.c_str());
        scene->EndLoad();
        benchmark::DoNotOptimize(scene);
    }
}
BENCHMARK(BM_Core_LoadScene5000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nc
