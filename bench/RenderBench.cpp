// Renderer benchmarks: the maze from the player's eyes at 1280x720 offscreen, with and without effects,
// on both graphics APIs, the bedroom mirror's reflection, and how long the maze and the bedroom take to load.
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/ImageEffects.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/setup/EngineBuilder.h"
#include "game/rendering/MirrorReflection.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace nc {
namespace {

constexpr int kMazeScene = 3;
constexpr int kBedroomScene = 2;

template <class T>
T& Ensure(SceneObject& object) {
    T* found = object.GetComponent<T>();
    return found ? *found : *object.AddComponent<T>();
}

// The game's content, a renderer and one loaded scene; the error says what failed.
class LookDev {
public:
    bool Open(bool gles, std::string& error) {
        RenderConfig config;
        config.offscreen = true;
        config.gles = gles;
        config.vsync = false;
        engine_.Context().Provide<Prefs>(&prefs_);
        engine_.Context().Provide<QualitySettings>(&quality_);
        if (!engine_.LoadCatalogue(error)) return false;
        quality_.LoadOrKeepBuiltIn(engine_.ContentRoot() / "quality.json");
        renderer_ = Renderer::Create(config, quality_, error);
        if (!renderer_) return false;
        modules_ = EngineBuilder().Render(*renderer_).Build(engine_);
        return true;
    }
    bool Load(int scene, std::string& error) { return engine_.LoadSceneNow(scene, error); }
    // One whole frame, waited for on the GPU.
    void Frame() {
        engine_.Frame(1.0f / 60.0f);
        renderer_->Finish();
    }
    // Every image effect on (strong frost and technicolor too), or every one off.
    void SetEffects(bool on) {
        Scene& scene = *engine_.ActiveScene();
        if (SceneObject* volume = scene.Find("PostProcessing")) volume->SetActive(on);
        SceneObject* camera = scene.Find("Player/MainCamera");
        if (!camera) return;
        // The player's camera carries both effects switched off at zero strength, which the
        // renderer skips: give them the strength they have when the game turns them on.
        Frost& frost = Ensure<Frost>(*camera);
        Technicolor& technicolor = Ensure<Technicolor>(*camera);
        frost.scale = 12.6f;
        technicolor.amount = 0.851f;
        frost.SetEnabled(on);
        technicolor.SetEnabled(on);
        if (auto* b = camera->GetComponent<BrightnessContrastGamma>()) b->SetEnabled(on);
    }
    Renderer& Render() { return *renderer_; }
    Scene* ActiveScene() { return engine_.ActiveScene(); }
    QualitySettings& Quality() { return quality_; }

private:
    Engine engine_{NC_CONTENT_DIR};
    Prefs prefs_{std::filesystem::path()};  // the scenes' settings, in memory
    QualitySettings quality_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<EngineModules> modules_;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void MazeView(benchmark::State& state, bool gles) {
    LookDev look;
    std::string error;
    if (!look.Open(gles, error) || !look.Load(kMazeScene, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const bool effects = state.range(0) != 0;
    look.SetEffects(effects);
    for (int i = 0; i < 3; ++i) look.Frame();  // shaders, uploads and targets settle first
    look.Render().ResetStats();
    for (auto _ : state) look.Frame();
    const RenderStats stats = look.Render().Stats();
    state.counters["drawCalls"] = static_cast<double>(stats.lastDrawCalls);
    state.counters["triangles"] = static_cast<double>(stats.lastTriangles);
    state.counters["frameMs"] = stats.frameTimeMedianMs;
}

void BM_Render_MazeViewGl33(benchmark::State& state) {
    MazeView(state, false);
}
void BM_Render_MazeViewGles30(benchmark::State& state) {
    MazeView(state, true);
}
BENCHMARK(BM_Render_MazeViewGl33)->ArgName("effects")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render_MazeViewGles30)->ArgName("effects")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The maze at each quality level: low and medium draw the baked lighting in place of the baked lights.
void BM_Render_MazeQuality(benchmark::State& state) {
    LookDev look;
    std::string error;
    if (!look.Open(false, error) || !look.Load(kMazeScene, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // After the scene's own settings have applied the stored level at its start.
    for (int i = 0; i < 3; ++i) look.Frame();
    look.Quality().SetLevel(static_cast<int>(state.range(0)), true);
    for (int i = 0; i < 3; ++i) look.Frame();
    look.Render().ResetStats();
    for (auto _ : state) look.Frame();
    state.counters["frameMs"] = look.Render().Stats().frameTimeMedianMs;
    state.counters["drawCalls"] = static_cast<double>(look.Render().Stats().lastDrawCalls);
}
BENCHMARK(BM_Render_MazeQuality)->ArgName("quality")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Effects on and off in alternating blocks of frames of one run, so that both see the same machine
// load; the first frames of a block are not counted, as a switch reaches the picture a frame late.
void BM_Render_MazeEffectsCost(benchmark::State& state) {
    constexpr int kBlock = 6, kSettle = 2;
    LookDev look;
    std::string error;
    if (!look.Open(false, error) || !look.Load(kMazeScene, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    look.SetEffects(true);
    for (int i = 0; i < 3; ++i) look.Frame();
    std::vector<double> on, off;
    int frame = 0;
    for (auto _ : state) {
        const bool effects = (frame / kBlock) % 2 == 0;
        const bool counted = frame++ % kBlock >= kSettle;
        look.SetEffects(effects);
        const auto start = std::chrono::steady_clock::now();
        look.Frame();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (counted) (effects ? on : off).push_back(ms);
    }
    state.counters["offMs"] = Median(off);
    state.counters["onMs"] = Median(on);
    state.counters["ratio"] = Median(off) > 0.0 ? Median(on) / Median(off) : 0.0;
}
BENCHMARK(BM_Render_MazeEffectsCost)->Iterations(72)->Unit(benchmark::kMillisecond);

// The bedroom mirror seen from in front, its reflection rendered and skipped in alternating frames
// of one run (the mirrors' own guard skips it), so that both see the same machine load.
void BM_Mirror_BedroomReflectionCost(benchmark::State& state) {
    LookDev look;
    std::string error;
    if (!look.Open(false, error) || !look.Load(kBedroomScene, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Scene& scene = *look.ActiveScene();
    // One view of the mirror: the player's camera (wherever the opening points it) is off.
    if (SceneObject* player = scene.Find("Player/MainCamera"))
        player->GetComponent<Camera>()->SetEnabled(false);
    SceneObject* view = scene.CreateObject("BenchView");
    view->GetTransform().SetPosition({-0.7f, 1.6f, 1.3f});
    view->GetTransform().SetEulerAngles({0.0f, -90.0f, 0.0f});
    Camera* camera = view->AddComponent<Camera>();
    camera->clearFlags = CameraClear::Color;
    for (int i = 0; i < 3; ++i) look.Frame();
    std::vector<double> on, off;
    bool reflect = false;
    for (auto _ : state) {
        MirrorReflection::s_InsideRendering = !reflect;
        const auto start = std::chrono::steady_clock::now();
        look.Frame();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        (reflect ? on : off).push_back(ms);
        state.counters[reflect ? "onDrawCalls" : "offDrawCalls"] =
            static_cast<double>(look.Render().Stats().lastDrawCalls);
        reflect = !reflect;
    }
    MirrorReflection::s_InsideRendering = false;
    state.counters["offMs"] = Median(off);
    state.counters["onMs"] = Median(on);
    state.counters["ratio"] = Median(off) > 0.0 ? Median(on) / Median(off) : 0.0;
}
BENCHMARK(BM_Mirror_BedroomReflectionCost)->Iterations(40)->Unit(benchmark::kMillisecond);

// From reading the scene file to the scene in place (parse, decode, instantiate, activation:
// pictures and meshes uploaded, shaders compiled), without the first frame, which is a counter.
void LoadScene(benchmark::State& state, int scene) {
    std::vector<double> firstFrames;
    for (auto _ : state) {
        LookDev look;
        std::string error;
        if (!look.Open(false, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        if (!look.Load(scene, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const auto loaded = std::chrono::steady_clock::now();
        look.Frame();
        const auto shown = std::chrono::steady_clock::now();
        firstFrames.push_back(std::chrono::duration<double, std::milli>(shown - loaded).count());
        state.SetIterationTime(std::chrono::duration<double>(loaded - start).count());
    }
    state.counters["firstFrameMs"] = Median(firstFrames);
}

void BM_Render_LoadMaze(benchmark::State& state) {
    LoadScene(state, kMazeScene);
}
void BM_Render_LoadBedroom(benchmark::State& state) {
    LoadScene(state, kBedroomScene);
}
BENCHMARK(BM_Render_LoadMaze)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render_LoadBedroom)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nc
