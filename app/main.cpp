// The game binary: parses the command line, sets up the platform modules and runs the frame loop.
#include "app/CommandLine.h"
#include "engine/ads/AdService.h"
#include "engine/anim/AnimationModule.h"
#include "engine/audio/AudioModule.h"
#include "engine/app/AppServices.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameTimeHistogram.h"
#include "engine/core/Log.h"
#include "engine/core/Watch.h"
#include "engine/debug/DeveloperOverlay.h"
#include "engine/debug/PhysicsDebugView.h"
#include "engine/input/Input.h"
#include "engine/input/InputActions.h"
#include "engine/input/InputModule.h"
#include "engine/input/ScriptedInput.h"
#include "engine/input/SdlInput.h"
#include "engine/input/SessionRecorder.h"
#include "engine/nav/NavModule.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Translations.h"
#include "engine/ui/UiModule.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace nc;

// Writes the preferences at every scene change and focus loss, as the store promises.
class PrefsFlusher : public EngineModule {
public:
    explicit PrefsFlusher(Prefs& prefs) : prefs_(prefs) {}
    void SceneEnding(Scene&) override { prefs_.Flush(); }
    void FocusChanged(bool focused) override {
        if (!focused) prefs_.Flush();
    }

private:
    Prefs& prefs_;
};

std::filesystem::path ContentRoot(const Options& o) {
    if (!o.contentDir.empty()) return o.contentDir;
    if (const char* env = std::getenv("NIGHTCALL_CONTENT")) return env;
    return NC_CONTENT_DIR;
}

// Window events reach the quit flag, the engine's focus hooks and the renderer.
void HandleWindowEvents(Engine& engine, Input& input, AppServices& app, Renderer* renderer) {
    for (const WindowEvent& event : input.TakeWindowEvents()) {
        switch (event.kind) {
            case WindowEvent::Kind::CloseRequested:
                app.RequestQuit();
                break;
            case WindowEvent::Kind::FocusLost:
                engine.SetFocus(false);
                break;
            case WindowEvent::Kind::FocusGained:
                engine.SetFocus(true);
                break;
            default:
                break;
        }
        if (renderer) renderer->HandleWindowEvent(event);
    }
}

// Saves each screenshot once, after the first frame at or past its time; false if one failed.
bool TakeScreenshots(const Options& o, double now, std::vector<bool>& taken, Renderer& renderer) {
    bool saved = true;
    for (std::size_t i = 0; i < o.screenshots.size(); ++i) {
        if (taken[i] || now + 1e-9 < o.screenshots[i].time) continue;
        taken[i] = true;
        std::string error;
        if (renderer.SaveScreenshot(o.screenshots[i].file, error)) {
            Log::Info("screenshot " + o.screenshots[i].file);
        } else {
            Log::Error("screenshot " + o.screenshots[i].file + ": " + error);
            saved = false;
        }
    }
    return saved;
}

// Headless runs have no renderer: --stats gives the frame loop's own time.
void PrintLoopStats(const FrameTimeHistogram& frameMs) {
    if (frameMs.Count() == 0) return;
    std::printf(
        "headless: %llu frames, frame time median %.4f ms, 99th percentile %.4f ms (no draw figures)\n",
        static_cast<unsigned long long>(frameMs.Count()), frameMs.Quantile(0.5), frameMs.Quantile(0.99));
}

// Ctrl-C, a TERM or a hang-up (the terminal closed) ends the run as a quit does, so settings are
// saved and --stats still prints.
std::atomic<bool> interrupted{false};
extern "C" void OnInterrupt(int) {
    interrupted = true;
}

bool StopNow(const Options& o, const AppServices& app, double now, long long frames,
             const std::vector<bool>& screenshotsTaken) {
    if (app.QuitRequested() || interrupted) return true;
    // An offscreen run with screenshots and no other end stops once the last one is saved.
    const bool untilShots = o.offscreen && !o.frames && !o.seconds && !screenshotsTaken.empty();
    if (untilShots && std::all_of(screenshotsTaken.begin(), screenshotsTaken.end(), [](bool t) { return t; }))
        return true;
    if (o.frames && frames >= *o.frames) return true;
    return o.seconds && now + 1e-9 >= *o.seconds;
}

int Run(const Options& o) {
    for (const std::string& warning : ScreenshotsAfterTheEnd(o))
        std::fprintf(stderr, "nightcall: %s\n", warning.c_str());
    std::string error;
    Engine engine(ContentRoot(o));
    EngineContext& context = engine.Context();
    if (!o.traceFile.empty() && !context.trace.Open(o.traceFile, error)) {
        std::fprintf(stderr, "nightcall: %s\n", error.c_str());
        return 2;
    }
    AppServices app;
    if (!o.lang.empty() && !app.OverrideSystemLanguage(o.lang)) {
        std::fprintf(stderr, "nightcall: --lang: '%s' is not a two-letter language code\n", o.lang.c_str());
        return 2;
    }
    app.SetUrlOpeningEnabled(!o.headless && !o.offscreen);
    context.random.Seed(o.seed);
    Prefs prefs(o.prefsDir.empty() ? DefaultPrefsFolder() : std::filesystem::path(o.prefsDir),
                &context.trace);
    context.Provide<Prefs>(&prefs);
    QualitySettings quality;
    quality.LoadOrKeepBuiltIn(engine.ContentRoot() / "quality.json");
    context.Provide<QualitySettings>(&quality);

    const std::optional<double> fixedDt = FixedFrameTime(o);
    // A recorded session loads as a replay will: a background load ends in the frame that asked.
    engine.SetDeterministicLoads(fixedDt.has_value() || !o.recordFile.empty());
    engine.SetLoadDelay(o.loadDelay);
    if (!engine.LoadCatalogue(error)) {
        std::fprintf(stderr, "nightcall: %s\n", error.c_str());
        return 1;
    }
    // A build index the catalogue lacks is a bad option value, as a malformed one is.
    if (!engine.FindEntry(o.scene)) {
        std::fprintf(stderr, "nightcall: --scene: no scene has build index %d\n", o.scene);
        return 2;
    }
    // The interface's texts in every language, which labels name by key. A content folder without
    // them (a tool's or a test's) shows its labels as written.
    ui::Translations translations;
    const std::filesystem::path texts = engine.ContentRoot() / "translations";
    if (std::filesystem::exists(texts)) {
        if (!translations.Load(texts, error)) {
            std::fprintf(stderr, "nightcall: %s\n", error.c_str());
            return 1;
        }
        context.Provide<ui::Translations>(&translations);
    }
    engine.AddModule(app);
    PrefsFlusher prefsFlusher(prefs);
    engine.AddModule(prefsFlusher);
    Watcher watcher;
    for (const std::string& key : o.watch)
        if (!watcher.Add(key, error)) {
            std::fprintf(stderr, "nightcall: --watch %s\n", error.c_str());
            return 2;
        }
    engine.AddModule(watcher);

    std::unique_ptr<Renderer> renderer;
    if (!o.headless) {
        RenderConfig config;
        config.offscreen = o.offscreen;
        config.gles = o.gles;
        config.width = o.width;
        config.height = o.height;
        config.vsync = !o.offscreen;
        renderer = Renderer::Create(config, quality, error);
        if (!renderer) {
            std::fprintf(stderr, "nightcall: %s\n", error.c_str());
            return 1;
        }
    }

    InputModule input;
    engine.AddModule(input);
    SessionRecorder* recorder = nullptr;
    if (renderer && !o.offscreen && !o.recordFile.empty()) {
        std::unique_ptr<SessionRecorder> recording =
            SessionRecorder::Open(o.recordFile, CreateSdlInput(), error);
        if (!recording) {
            std::fprintf(stderr, "nightcall: --record %s\n", error.c_str());
            return 2;
        }
        recorder = recording.get();
        input.AddDevice(std::move(recording));
    } else if (renderer && !o.offscreen) {
        input.AddDevice(CreateSdlInput());
    }
    ScriptedInput* replay = nullptr;  // a recorded session also gives every frame's length
    if (!o.inputFile.empty()) {
        std::unique_ptr<ScriptedInput> script = ScriptedInput::Load(o.inputFile, error);
        if (!script) {
            std::fprintf(stderr, "nightcall: --input %s\n", error.c_str());
            return 2;
        }
        script->SetOnQuit([&app] { app.RequestQuit(); });
        std::vector<int> sceneIndices;
        for (const SceneEntry& entry : engine.Catalogue()) sceneIndices.push_back(entry.index);
        script->SetSceneIndices(std::move(sceneIndices));
        if (script->RecordedFrames() > 0) replay = script.get();
        input.AddDevice(std::move(script));
    }

    // Collision and triggers; navigation meshes cached beside the preferences; the overlay of both.
    PhysicsModule physics;
    engine.AddModule(physics);
    NavModule nav(prefs.Folder().empty() ? std::filesystem::path() : prefs.Folder() / "navcache");
    engine.AddModule(nav);
    PhysicsDebugView physicsView;
    if (renderer) engine.AddModule(physicsView);

    if (renderer) engine.AddModule(*renderer);
    // After the input module and the renderer, and before the interface: an ad on screen takes the
    // player's presses before the interface sees them, and covers the interface.
    AdService ads(AdBehaviourFromName(o.ads).value_or(AdBehaviour::Fill));
    engine.AddModule(ads);
    // The interface follows the input module's poll and paints through the renderer when there is one.
    ui::UiModule uiModule;
    uiModule.SetScreenSize(o.width, o.height);
    engine.AddModule(uiModule);
    // Last of the input stage: the players' input records hear what every device and control wrote.
    InputActionDispatcher inputActions;
    engine.AddModule(inputActions);
    // Sound: a real device in a window or offscreen (one warning and the loopback mix without one);
    // headless runs mix to memory with game time, so they stay deterministic.
    AudioModule audio(o.headless ? AudioOutput::Loopback : AudioOutput::Device);
    engine.AddModule(audio);
    // Cutscenes, animators, rigs and follow cameras, in the animation stage.
    AnimationModule animation;
    engine.AddModule(animation);
    // The developer overlay (F3, --overlay) paints last, over the interface and any ad.
    DeveloperOverlay overlay(&physicsView);
    engine.AddModule(overlay);
    overlay.SetVisible(o.overlay);
    if (!engine.LoadSceneNow(o.scene, error)) {
        std::fprintf(stderr, "nightcall: %s\n", error.c_str());
        return 1;
    }

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    long long frames = 0;
    std::vector<bool> screenshotsTaken(o.screenshots.size(), false);
    bool screenshotFailed = false;
    FrameTimeHistogram loopMs;
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    std::signal(SIGHUP, OnInterrupt);
    const Time& clock = context.time;
    while (!StopNow(o, app, clock.time, frames, screenshotsTaken) &&
           !(replay && frames >= replay->RecordedFrames())) {
        const auto now = Clock::now();
        const float elapsed = std::chrono::duration<float>(now - last).count();
        last = now;
        if (frames > 0 && o.stats && !renderer) loopMs.Add(elapsed * 1000.0);
        if (replay)
            engine.Frame(*replay->FrameTime(clock.frameCount + 1));
        else
            engine.Frame(fixedDt ? *fixedDt : std::min(elapsed, 1.0f / 3.0f));
        ++frames;
        HandleWindowEvents(engine, input.State(), app, renderer.get());
        if (renderer && !TakeScreenshots(o, clock.time, screenshotsTaken, *renderer)) screenshotFailed = true;
    }
    if (o.stats) {
        if (renderer)
            std::fputs(renderer->Stats().Format().c_str(), stdout);
        else
            PrintLoopStats(loopMs);
    }
    if (!app.QuitRequested()) app.RequestQuit();
    engine.Shutdown();
    prefs.Flush();
    // The run goes on past a failed screenshot or trace, but it did not make the file asked for.
    const std::string traceFailure = context.trace.Failure();
    if (!traceFailure.empty()) std::fprintf(stderr, "nightcall: %s\n", traceFailure.c_str());
    return screenshotFailed || !traceFailure.empty() || (recorder && recorder->Failed()) ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    nc::Options options;
    std::string error;
    if (!nc::ParseCommandLine(argc, argv, options, error)) {
        std::fprintf(stderr, "nightcall: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(nc::HelpText(), stdout);
        return 0;
    }
    return Run(options);
}
