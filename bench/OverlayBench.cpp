// What the developer overlay costs a headless frame: not there, there but hidden, and shown
// (figures, sequence owners and a game panel collected every frame; no drawing without a GPU).
#include "engine/core/Engine.h"
#include "engine/core/Register.h"
#include "engine/debug/DeveloperOverlay.h"
#include "engine/input/InputModule.h"
#include "engine/setup/EngineBuilder.h"

#include <benchmark/benchmark.h>

namespace nc {
namespace {

class BenchPanel : public Component, public OverlayPanelListener {
    NC_COMPONENT_BODY(BenchPanel)
public:
    void OnStart() override { StartSequence(Idle()); }
    Sequence Idle() { co_await WaitSeconds(1e6f); }
    void OnOverlayPanel(OverlayPanel& panel) override {
        panel.AddLine("state patrolling");
        panel.AddPath({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, Color{1, 1, 0, 1});
    }
};

}  // namespace

NC_COMPONENT(BenchPanel)

namespace {

// Arg 0: no overlay; 1: added and hidden (the default); 2: shown.
void BM_Overlay_Frame(benchmark::State& state) {
    Engine engine(NC_CONTENT_DIR);
    EngineBuilder builder;
    builder.Input();
    if (state.range(0) > 0) builder.Overlay();
    const auto modules = builder.Build(engine);
    if (state.range(0) == 2) modules->Overlay().SetVisible(true);
    auto scene = std::make_unique<Scene>(engine.Context(), "maze", 3);
    for (int i = 0; i < 50; ++i)
        scene->CreateObject("Object" + std::to_string(i))->AddComponent<BenchPanel>();
    engine.SetScene(std::move(scene));
    for (auto _ : state) engine.Frame(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Overlay_Frame)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
}  // namespace nc
