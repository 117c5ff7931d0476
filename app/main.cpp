// The game binary: parses the command line, sets up the platform modules and runs the frame loop.
#include "app/CommandLine.h"
#include "engine/app/AppServices.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Watch.h"
#include "engine/input/InputModule.h"
#include "engine/input/ScriptedInput.h"
#include "engine/prefs/Prefs.h"

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using namespace nc;

// Writes the preferences at every scene change and focus loss, as the store promises.
class PrefsFlusher : public EngineModule {
public:
    void SceneEnding(Scene&) override { Prefs::Get().Flush(); }
    void FocusChanged(bool focused) override {
        if (!focused) Prefs::Get().Flush();
    }
};

std::filesystem::path ContentRoot(const Options& o) {
    if (!o.contentDir.empty()) return o.contentDir;
    if (const char* env = std::getenv("NIGHTCALL_CONTENT")) return env;
    return NC_CONTENT_DIR;
}

bool StopNow(const Options& o, long long frames) {
    if (QuitRequested()) return true;
    if (o.frames && frames >= *o.frames) return true;
    return o.seconds && Time::time + 1e-9 >= *o.seconds;
}

int Run(const Options& o) {
    std::string error;
    if (!o.traceFile.empty() && !Trace::Open(o.traceFile, error)) {
        std::fprintf(stderr, "nightcall: %s\n", error.c_str());
        return 2;
    }
    if (!o.lang.empty() && !OverrideSystemLanguage(o.lang)) {
        std::fprintf(stderr, "nightcall: --lang: '%s' is not a two-letter language code\n", o.lang.c_str());
        return 2;
    }
    Random::Seed(o.seed);
    SetUrlOpeningEnabled(!o.headless && !o.offscreen);
    Prefs::Install(std::make_unique<Prefs>(o.prefsDir.empty() ? DefaultPrefsFolder() : std::filesystem::path(o.prefsDir)));

    const bool fixedStep = o.headless || o.offscreen || o.dt.has_value();
    const float fixedDt = o.dt.value_or(1.0f / 60.0f);

    Engine engine(ContentRoot(o));
    engine.SetDeterministicLoads(fixedStep);
    if (!engine.LoadCatalogue(error)) {
        std::fprintf(stderr, "nightcall: %s\n", error.c_str());
        return 1;
    }
    PrefsFlusher prefsFlusher;
    engine.AddModule(&prefsFlusher);
    Watcher watcher;
    for (const std::string& key : o.watch)
        if (!watcher.Add(key, error)) {
            std::fprintf(stderr, "nightcall: --watch %s\n", error.c_str());
            return 2;
        }
    engine.AddModule(&watcher);

    InputModule input;
    engine.AddModule(&input);
    if (!o.inputFile.empty()) {
        std::unique_ptr<ScriptedInput> script = ScriptedInput::Load(o.inputFile, error);
        if (!script) {
            std::fprintf(stderr, "nightcall: --input %s\n", error.c_str());
            return 2;
        }
        script->SetOnQuit([] { RequestQuit(); });
        input.AddDevice(std::move(script));
    }

    if (!engine.LoadSceneNow(o.scene, error)) {
        std::fprintf(stderr, "nightcall: %s\n", error.c_str());
        return 1;
    }

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    long long frames = 0;
    while (!StopNow(o, frames)) {
        float dt = fixedDt;
        if (!fixedStep) {
            const auto now = Clock::now();
            dt = std::min(std::chrono::duration<float>(now - last).count(), 1.0f / 3.0f);
            last = now;
        }
        engine.Frame(dt);
        ++frames;
    }
    if (!QuitRequested()) RequestQuit();
    engine.Shutdown();
    Prefs::Get().Flush();
    return 0;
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
    const int code = Run(options);
    nc::Prefs::Install(nullptr);
    nc::Trace::Close();
    return code;
}
