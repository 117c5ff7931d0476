// The game binary: parses the command line, sets up the platform modules and runs the frame loop.
#include "app/CommandLine.h"
#include "app/ContentFolder.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameTimeHistogram.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/SdlInput.h"
#include "engine/input/SessionRecorder.h"
#include "engine/platform/AppBackend.h"
#include "engine/platform/FrameLoop.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Renderer.h"
#include "engine/setup/EngineBuilder.h"
#include "engine/ui/Translations.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace nc;

std::filesystem::path ContentRoot(const Options& o) {
    const char* env = std::getenv("NIGHTCALL_CONTENT");
    const std::filesystem::path named = !o.contentDir.empty() ? o.contentDir : env != nullptr ? env : "";
    return FindContentFolder({named, ProgramFolder(), NC_BUILD_TREE, NC_CONTENT_DIR});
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

// A failed start-up step: the message for standard error and the exit code.
struct StartError {
    std::string message;
    int code = 1;
};

// The interface's texts in every language, which labels name by key. A content folder without
// them (a tool's or a test's) shows its labels as written.
bool LoadTranslations(Engine& engine, ui::Translations& translations, std::string& error) {
    const std::filesystem::path texts = engine.ContentRoot() / "translations";
    if (!std::filesystem::exists(texts)) return true;
    if (!translations.Load(texts, error)) return false;
    engine.Context().Provide<ui::Translations>(&translations);
    return true;
}

std::unique_ptr<Renderer> MakeRenderer(const Options& o, QualitySettings& quality, std::string& error) {
    RenderConfig config;
    config.offscreen = o.offscreen;
    config.gles = o.gles;
    config.width = o.width;
    config.height = o.height;
    config.vsync = !o.offscreen;
    return Renderer::Create(config, quality, error);
}

// Every module the game runs with; the navigation meshes are cached beside the preferences.
EngineBuilder GameModules(const Options& o, Prefs& prefs, Renderer* renderer) {
    EngineBuilder builder;
    builder.App().SavePrefs(prefs).Watches().Input().Physics();
    builder.Nav(prefs.Folder().empty() ? std::filesystem::path() : prefs.Folder() / "navcache");
    if (renderer) builder.Render(*renderer);
    builder.Ads(AdBehaviourFromName(o.ads).value_or(AdBehaviour::Fill)).Interface(o.width, o.height);
    // Sound: a real device in a window or offscreen (one warning and the loopback mix without one);
    // recorded runs mix to memory with game time, so they stay deterministic; headless runs that
    // record nothing keep every voice's clock on game time without mixing a sample.
    const bool recorded = !o.captureAudioFile.empty();
    builder.InputActions().Audio(recorded     ? AudioOutput::Loopback
                                 : o.headless ? AudioOutput::Silent
                                              : AudioOutput::Device);
    builder.Animation().Overlay();
    return builder;
}

// The devices in the order they poll: the window's own (recorded with --record), then the script.
// Sets `replay` when the script is a recorded session, which also gives every frame's length.
std::optional<StartError> AddInputDevices(const Options& o, Engine& engine, EngineModules& modules,
                                          bool window, SessionRecorder*& recorder, ScriptedInput*& replay) {
    std::string error;
    InputModule& input = modules.Input();
    if (window && !o.recordFile.empty()) {
        std::unique_ptr<SessionRecorder> recording =
            SessionRecorder::Open(o.recordFile, CreateSdlInput(), error);
        if (!recording) return StartError{"--record " + error, 2};
        recorder = recording.get();
        input.AddDevice(std::move(recording));
    } else if (window) {
        input.AddDevice(CreateSdlInput());
    }
    if (o.inputFile.empty()) return std::nullopt;
    std::unique_ptr<ScriptedInput> script = ScriptedInput::Load(o.inputFile, error);
    if (!script) return StartError{"--input " + error, 2};
    AppServices& app = modules.App();
    script->SetOnQuit([&app] { app.RequestQuit(); });
    std::vector<int> sceneIndices;
    for (const SceneEntry& entry : engine.Catalogue()) sceneIndices.push_back(entry.index);
    script->SetSceneIndices(std::move(sceneIndices));
    if (script->RecordedFrames() > 0) replay = script.get();
    input.AddDevice(std::move(script));
    return std::nullopt;
}

// The run's settings on the built modules: the reported language, addresses, watches, the overlay.
std::optional<StartError> ConfigureModules(const Options& o, EngineModules& modules) {
    AppServices& app = modules.App();
    if (!o.lang.empty() && !app.OverrideSystemLanguage(o.lang))
        return StartError{"--lang: '" + o.lang + "' is not a two-letter language code", 2};
    app.SetUrlOpeningEnabled(!o.headless && !o.offscreen);
    std::string error;
    for (const std::string& key : o.watch)
        if (!modules.Watches().Add(key, error)) return StartError{"--watch " + error, 2};
    modules.Overlay().SetVisible(o.overlay);
    return std::nullopt;
}

// Frames until the run's end; false if a screenshot could not be saved.
bool RunFrames(const Options& o, Engine& engine, EngineModules& modules, Renderer* renderer,
               const ScriptedInput* replay) {
    using Clock = std::chrono::steady_clock;
    const std::optional<double> fixedDt = FixedFrameTime(o);
    AppServices& app = modules.App();
    const Time& clock = engine.Context().time;
    auto last = Clock::now();
    long long frames = 0;
    std::vector<bool> screenshotsTaken(o.screenshots.size(), false);
    bool screenshotsSaved = true;
    FrameTimeHistogram loopMs;
    RunFrameLoop([&] {
        if (StopNow(o, app, clock.time, frames, screenshotsTaken) ||
            (replay && frames >= replay->RecordedFrames()))
            return false;
        const auto now = Clock::now();
        const float elapsed = std::chrono::duration<float>(now - last).count();
        last = now;
        if (frames > 0 && o.stats && !renderer) loopMs.Add(elapsed * 1000.0);
        if (replay)
            engine.Frame(*replay->FrameTime(clock.frameCount + 1));
        else
            engine.Frame(fixedDt ? *fixedDt : std::min(elapsed, 1.0f / 3.0f));
        ++frames;
        HandleWindowEvents(engine, modules.Input().State(), app, renderer);
        if (renderer && !TakeScreenshots(o, clock.time, screenshotsTaken, *renderer))
            screenshotsSaved = false;
        return true;
    });
    if (o.stats) {
        if (renderer)
            std::fputs(renderer->Stats().Format().c_str(), stdout);
        else
            PrintLoopStats(loopMs);
    }
    return screenshotsSaved;
}

int Fail(const StartError& e) {
    std::fprintf(stderr, "nightcall: %s\n", e.message.c_str());
    return e.code;
}

int Run(const Options& o) {
    for (const std::string& warning : ScreenshotsAfterTheEnd(o))
        std::fprintf(stderr, "nightcall: %s\n", warning.c_str());
    std::string error;
    Engine engine(ContentRoot(o));
    EngineContext& context = engine.Context();
    if (!o.traceFile.empty() && !context.trace.Open(o.traceFile, error)) return Fail({error, 2});
    context.random.Seed(o.seed);
    Prefs prefs(o.prefsDir.empty() ? DefaultPrefsFolder() : std::filesystem::path(o.prefsDir),
                &context.trace);
    context.Provide<Prefs>(&prefs);
    QualitySettings quality;
    quality.LoadOrKeepBuiltIn(engine.ContentRoot() / "quality.json");
    context.Provide<QualitySettings>(&quality);
    // A recorded session loads as a replay will: a background load ends in the frame that asked.
    engine.SetDeterministicLoads(FixedFrameTime(o).has_value() || !o.recordFile.empty());
    engine.SetLoadDelay(o.loadDelay);
    if (!engine.LoadCatalogue(error)) return Fail({error});
    // A build index the catalogue lacks is a bad option value, as a malformed one is.
    if (!engine.FindEntry(o.scene))
        return Fail({"--scene: no scene has build index " + std::to_string(o.scene), 2});
    ui::Translations translations;
    if (!LoadTranslations(engine, translations, error)) return Fail({error});

    std::unique_ptr<Renderer> renderer;
    if (!o.headless && !(renderer = MakeRenderer(o, quality, error))) return Fail({error});
    const std::unique_ptr<EngineModules> modules = GameModules(o, prefs, renderer.get()).Build(engine);
    if (std::optional<StartError> e = ConfigureModules(o, *modules)) return Fail(*e);
    if (!o.captureAudioFile.empty() && !modules->Audio().RecordMix(o.captureAudioFile, error))
        return Fail({"--capture-audio " + error, 2});
    SessionRecorder* recorder = nullptr;
    ScriptedInput* replay = nullptr;
    const bool window = renderer && !o.offscreen;
    if (std::optional<StartError> e = AddInputDevices(o, engine, *modules, window, recorder, replay))
        return Fail(*e);
    if (!engine.LoadSceneNow(o.scene, error)) return Fail({error});

    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    std::signal(SIGHUP, OnInterrupt);
    const bool screenshotsSaved = RunFrames(o, engine, *modules, renderer.get(), replay);
    const bool audioCaptured = modules->Audio().FinishRecording(error);
    if (!audioCaptured) std::fprintf(stderr, "nightcall: --capture-audio %s\n", error.c_str());
    AppServices& app = modules->App();
    if (!app.QuitRequested()) app.RequestQuit();
    engine.Shutdown();
    prefs.Flush();
    // The run goes on past a failed screenshot or trace, but it did not make the file asked for.
    const std::string traceFailure = context.trace.Failure();
    if (!traceFailure.empty()) std::fprintf(stderr, "nightcall: %s\n", traceFailure.c_str());
    const bool failed = !screenshotsSaved || !audioCaptured || !traceFailure.empty() || (recorder && recorder->Failed());
    return failed ? 1 : 0;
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
        std::fputs(nc::HelpText().c_str(), stdout);
        return 0;
    }
    return Run(options);
}
