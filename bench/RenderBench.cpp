// Renderer benchmarks: the maze from the player's eyes at 1280x720 offscreen, with and without effects,
// on both graphics APIs, with ten skinned characters in view, with the creature in view, the bedroom
// mirror's reflection, and how long the maze and the bedroom take to load.
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/ImageEffects.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Skin.h"
#include "engine/setup/EngineBuilder.h"
#include "game/rendering/MirrorReflection.h"
#include "game/settings/QualitySettingsManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <malloc.h>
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
    // With `asTheGame` the engine frames with every module the game runs with (sound mixed to
    // memory), so that a frame does the game's work and not only its drawing.
    bool Open(bool gles, std::string& error, bool asTheGame = false) {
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
        EngineBuilder builder;
        if (asTheGame) builder.App().Input().Physics().Nav();
        builder.Render(*renderer_);
        if (asTheGame) builder.Ads().Interface().InputActions().Audio().Animation();
        modules_ = builder.Build(engine_);
        return true;
    }
    bool Load(int scene, std::string& error) { return engine_.LoadSceneNow(scene, error); }
    // Opened on that API with the scene loaded, or the benchmark skipped with the reason.
    bool OpenOrSkip(benchmark::State& state, bool gles, int scene, bool asTheGame = false) {
        std::string error;
        if (Open(gles, error, asTheGame) && Load(scene, error)) return true;
        state.SkipWithError(error.c_str());
        return false;
    }
    // One frame handed to the GPU, not waited for, as the game's frames are not.
    void Step(float dt = 1.0f / 60.0f) { engine_.Frame(dt); }
    // One whole frame, waited for on the GPU.
    void Frame() {
        Step();
        renderer_->Finish();
    }
    // The game's effects setting, as the graphics page switches it. The scene's post-processing
    // manager applies it to the post-processing volume at every tick, so switching the volume
    // itself would be undone in the same frame.
    void SetEffectsSetting(bool on) {
        for (QualitySettingsManager* settings : engine_.ActiveScene()->ComponentsOf<QualitySettingsManager>())
            on ? settings->EnableEffect() : settings->DisableEffect();
    }
    // Every image effect on (strong frost and technicolor too), or every one off.
    void SetEffects(bool on) {
        SetEffectsSetting(on);
        SceneObject* camera = engine_.ActiveScene()->Find("Player/MainCamera");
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
    if (!look.OpenOrSkip(state, gles, kMazeScene)) return;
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
    if (!look.OpenOrSkip(state, false, kMazeScene)) return;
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

// Frame times with something on and off in alternating blocks of frames of one run, so that both
// see the same machine load. The first frames of a block are not counted: a switch reaches the
// picture a frame late, and the switch itself (objects waking, effects starting) is not the cost.
struct OnAndOff {
    std::vector<double> on, off;
    void Count(benchmark::State& state) const {
        state.counters["offMs"] = Median(off);
        state.counters["onMs"] = Median(on);
        state.counters["ratio"] = Median(off) > 0.0 ? Median(on) / Median(off) : 0.0;
    }
};

// Frames are timed as the game's --stats times them, from one frame's start to the next one's, and
// not waited for one by one: the GPU draws a frame while the next one is prepared, as in play, so a
// cost that overlaps the other work is not counted twice and one that does not is not hidden.
template <class Switch>
OnAndOff TimeOnAndOff(benchmark::State& state, LookDev& look, Switch turn) {
    constexpr int kBlock = 6, kSettle = 2;
    OnAndOff times;
    int frame = 0;
    auto last = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const bool on = (frame / kBlock) % 2 == 0;
        const bool counted = frame++ % kBlock >= kSettle;
        turn(on);
        look.Step();
        const auto now = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(now - last).count();
        last = now;
        if (counted) (on ? times.on : times.off).push_back(ms);
    }
    look.Render().Finish();
    return times;
}

// The effects setting on and off at the player's view of the maze once the opening is over, with the
// game's modules: what bench/effects-pairs measures with the game itself, one process with the
// setting on and one with it off.
void BM_Render_MazeEffectsCost(benchmark::State& state) {
    LookDev look;
    if (!look.OpenOrSkip(state, false, kMazeScene, true)) return;
    look.SetEffectsSetting(true);
    constexpr float kOpeningSeconds = 10.0f, kLongFrame = 0.25f;
    for (float t = 0.0f; t < kOpeningSeconds; t += kLongFrame) look.Step(kLongFrame);
    for (int i = 0; i < 3; ++i) look.Frame();
    TimeOnAndOff(state, look, [&](bool on) { look.SetEffectsSetting(on); }).Count(state);
}
BENCHMARK(BM_Render_MazeEffectsCost)->Iterations(72)->Unit(benchmark::kMillisecond);

// A standing figure of about 10k triangles: a tube of rings up a chain of joints, each ring moved by
// the two joints nearest it. Each figure has a mesh of its own, as characters of different models do.
constexpr int kRings = 100, kSegments = 50, kFigureJoints = 32;
constexpr float kFigureHeight = 1.8f;

std::shared_ptr<Mesh> FigureMesh() {
    std::vector<MeshVertex> vertices;
    std::vector<SkinWeights> skin;
    std::vector<std::uint32_t> indices;
    for (int ring = 0; ring < kRings; ++ring) {
        const float h = static_cast<float>(ring) / (kRings - 1);
        const float radius = 0.18f + 0.06f * std::sin(h * 9.0f);
        const float along = h * (kFigureJoints - 1);
        const int below = std::min(static_cast<int>(along), kFigureJoints - 2);
        const float share = along - static_cast<float>(below);
        for (int seg = 0; seg <= kSegments; ++seg) {
            const float a = 2.0f * kPi * static_cast<float>(seg) / kSegments;
            const Vec3 n{std::cos(a), 0.0f, std::sin(a)};
            vertices.push_back(
                {n * radius + Vec3{0, h * kFigureHeight, 0}, n, {static_cast<float>(seg) / kSegments, h}});
            SkinWeights w;
            w.joints = {static_cast<std::uint8_t>(below), static_cast<std::uint8_t>(below + 1), 0, 0};
            w.weights = {1.0f - share, share, 0.0f, 0.0f};
            skin.push_back(w);
        }
    }
    for (int ring = 0; ring + 1 < kRings; ++ring)
        for (int seg = 0; seg < kSegments; ++seg) {
            const auto a = static_cast<std::uint32_t>(ring * (kSegments + 1) + seg), b = a + kSegments + 1;
            indices.insert(indices.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    return std::make_shared<Mesh>(std::move(vertices), std::move(indices), std::vector<SubMesh>{},
                                  std::move(skin));
}

// The figure's joints as a chain of objects under its root, each a step up from the one below.
SceneObject* AddFigure(Scene& scene, const std::string& name, Vec3 position) {
    SceneObject* root = scene.CreateObject(name);
    root->GetTransform().SetPosition(position);
    auto* renderer = root->AddComponent<MeshRenderer>();
    renderer->mesh = FigureMesh();
    Skin* skin = root->AddComponent<Skin>();
    SceneObject* parent = root;
    const float step = kFigureHeight / (kFigureJoints - 1);
    for (int j = 0; j < kFigureJoints; ++j) {
        SceneObject* joint = scene.CreateObject("Joint" + std::to_string(j), parent);
        joint->GetTransform().SetLocalPosition({0, j == 0 ? 0.0f : step, 0});
        skin->joints.push_back(joint);
        skin->inverseBindMatrices.push_back(Mat4::Translation({0, -step * static_cast<float>(j), 0}));
        parent = joint;
    }
    return root;
}

// Heap in use now (bytes), the driver's copies of buffers and textures included (Mesa keeps them
// in the process): what the figures add is the difference, whatever the allocator holds back.
double HeapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// The maze at high quality with ten skinned figures swaying in front of the player and without them,
// in alternating frames of one run (the figures stand 3 to 6 m along the view of its first frame);
// and the memory the figures add, each with its own mesh.
void BM_Render_MazeSkinnedCharacters(benchmark::State& state) {
    LookDev look;
    if (!look.OpenOrSkip(state, false, kMazeScene)) return;
    for (int i = 0; i < 3; ++i) look.Frame();
    look.Quality().SetLevel(2, true);
    for (int i = 0; i < 3; ++i) look.Frame();
    Scene& scene = *look.ActiveScene();
    const SceneObject* eye = scene.Find("Player/MainCamera");
    if (!eye) {
        state.SkipWithError("the maze has no Player/MainCamera");
        return;
    }
    const Vec3 forward = eye->GetTransform().Forward(), side = eye->GetTransform().Right();
    const Vec3 ground{eye->GetTransform().Position().x, 0.0f, eye->GetTransform().Position().z};
    const double before = HeapBytes();
    std::vector<SceneObject*> figures;
    std::vector<SceneObject*> joints;
    for (int i = 0; i < 10; ++i) {
        const Vec3 at = ground + forward * (3.0f + 0.8f * static_cast<float>(i / 2)) +
                        side * (static_cast<float>(i % 2) - 0.5f) * 0.8f;
        SceneObject* figure = AddFigure(scene, "Figure" + std::to_string(i), at);
        const auto& chain = figure->GetComponent<Skin>()->joints;
        figures.push_back(figure);
        joints.insert(joints.end(), chain.begin(), chain.end());
    }
    for (int i = 0; i < 3; ++i) look.Frame();
    const double perFigure = (HeapBytes() - before) / 10.0;
    // Three kinds of frame in turn: without the figures, with them posed, and with them drawn as
    // stored (skins off), which tells the cost of skinning from the cost of the figures' pixels.
    std::vector<double> ms[3];
    int frame = 0;
    for (auto _ : state) {
        const int kind = frame % 3;
        for (SceneObject* f : figures) {
            f->SetActive(kind != 0);
            f->GetComponent<Skin>()->SetEnabled(kind == 1);
        }
        const float sway = 6.0f * std::sin(0.1f * static_cast<float>(++frame));
        for (SceneObject* j : joints) j->GetTransform().SetLocalEulerAngles({0, 0, sway});
        const auto start = std::chrono::steady_clock::now();
        look.Frame();
        ms[kind].push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    const double without = Median(ms[0]), posed = Median(ms[1]), still = Median(ms[2]);
    state.counters["withoutMs"] = without;
    state.counters["withMs"] = posed;
    state.counters["unposedMs"] = still;
    state.counters["ratio"] = without > 0.0 ? posed / without : 0.0;
    state.counters["skinningRatio"] = still > 0.0 ? posed / still : 0.0;
    state.counters["MiBPerFigure"] = perFigure / (1024.0 * 1024.0);
}
BENCHMARK(BM_Render_MazeSkinnedCharacters)->Iterations(90)->Unit(benchmark::kMillisecond);

// The share of pixels whose red or green differs clearly between two pictures of one size.
double ChangedShare(const Image& a, const Image& b) {
    if (!a.Valid() || !b.Valid() || a.pixels.size() != b.pixels.size()) return 0.0;
    int changed = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const std::uint8_t *p = a.Pixel(x, y), *q = b.Pixel(x, y);
            changed += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) > 24;
        }
    return static_cast<double>(changed) / (static_cast<double>(a.width) * a.height);
}

// The maze at high quality with its creature 5 m in front of the player in the room round its first
// waypoint, facing them; the creature, or nothing when the maze has no Player or no Creature.
SceneObject* FaceTheCreature(benchmark::State& state, LookDev& look) {
    if (!look.OpenOrSkip(state, false, kMazeScene)) return nullptr;
    look.Quality().SetLevel(2, true);
    Scene& scene = *look.ActiveScene();
    SceneObject* player = scene.Find("Player");
    SceneObject* creature = scene.Find("Creature");
    if (!player || !creature) {
        state.SkipWithError("the maze has no Player or no Creature");
        return nullptr;
    }
    const Vec3 waypoint{38.75f, 0.0f, 38.75f};  // cell (15, 15), where the creature starts
    player->GetTransform().SetPosition(waypoint - Vec3{0.0f, 0.0f, 5.0f});
    player->GetTransform().SetRotation(Quat::LookRotation({0.0f, 0.0f, 1.0f}));
    creature->GetTransform().SetPosition(waypoint);
    creature->GetTransform().SetRotation(Quat::LookRotation({0.0f, 0.0f, -1.0f}));
    for (int i = 0; i < 3; ++i) look.Frame();
    return creature;
}

// That view and the same without the creature in alternating frames of one run: what the creature's
// model costs a frame. `screenShare` is the part of the picture the creature changes.
void BM_Render_MazeCreatureCost(benchmark::State& state) {
    LookDev look;
    SceneObject* creature = FaceTheCreature(state, look);
    if (!creature) return;
    TimeOnAndOff(state, look, [&](bool shown) { creature->SetActive(shown); }).Count(state);
    Image pictures[2];
    for (int i = 0; i < 2; ++i) {
        creature->SetActive(i == 1);
        look.Frame();
        look.Render().ReadScreen(pictures[i]);
    }
    state.counters["screenShare"] = ChangedShare(pictures[0], pictures[1]);
}
BENCHMARK(BM_Render_MazeCreatureCost)->Iterations(192)->Unit(benchmark::kMillisecond);

// The same view with the creature shown or hidden throughout, for a profiler to compare the two
// (under callgrind, with the collection toggled on Engine::Frame and Renderer::Finish): the
// difference between the runs of 8 and of 4 frames is four frames' cost, without the start-up's.
void BM_Render_MazeCreatureView(benchmark::State& state) {
    LookDev look;
    SceneObject* creature = FaceTheCreature(state, look);
    if (!creature) return;
    creature->SetActive(state.range(0) != 0);
    for (int i = 0; i < 2; ++i) look.Frame();
    for (auto _ : state) look.Frame();
}
BENCHMARK(BM_Render_MazeCreatureView)->ArgName("creature")->Arg(0)->Arg(1)->Iterations(4)->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_Render_MazeCreatureView)->ArgName("creature")->Arg(0)->Arg(1)->Iterations(8)->Unit(
    benchmark::kMillisecond);

// The bedroom mirror seen from in front, its reflection rendered and skipped in alternating frames
// of one run (the mirrors' own guard skips it), so that both see the same machine load.
void BM_Mirror_BedroomReflectionCost(benchmark::State& state) {
    LookDev look;
    if (!look.OpenOrSkip(state, false, kBedroomScene)) return;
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
