// A small bedroom that wires the opening, the phone, the lights, the door, the ambience and the
// hints as the level does, stepped at 60 frames a second with the sounds read back from the trace.
#pragma once

#include "engine/audio/AudioModule.h"
#include "engine/audio/SoundClip.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/setup/EngineBuilder.h"
#include "game/player/FirstPersonController.h"
#include "game/player/PlayerControl.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace nc::test {

struct TracedEvent {
    double t = 0.0;
    std::string what;  // "src clip" for a sound, "obj on|off" for an activation
};

class BedroomFixture : public ::testing::Test {
protected:
    explicit BedroomFixture(const EngineBuilder& builder = EngineBuilder().Audio(AudioOutput::Silent))
        : modules(builder.Build(engine)) {}
    void SetUp() override {
        Log::SetStderrEnabled(false);
        engine.Context().Provide<Input>(&input);  // the loading scene waits on it
        engine.Context().Provide<Prefs>(&prefs);  // and applies the stored language
        engine.Context().trace.OpenStream(&trace);
    }
    void TearDown() override { Log::SetStderrEnabled(true); }
    void Load(const char* text, int buildIndex) {
        SceneData data;
        std::string error;
        ASSERT_TRUE(ParseSceneText(NC_SOURCE_DIR "/content", "scenes/fixture.json", text, data, error))
            << error;
        data.buildIndex = buildIndex;
        std::unique_ptr<Scene> scene = InstantiateScene(engine.Context(), data, error);
        ASSERT_TRUE(scene) << error;
        scene->EndLoad();
        engine.SetScene(std::move(scene));
    }
    void Frame() { engine.Frame(1.0 / 60.0); }
    double Now() { return engine.Context().time.time; }
    // Frames until game time reaches t (the time at the start of the last frame run).
    void RunTo(double t) {
        while (Now() + 1e-9 < t) Frame();
    }
    void Run(double seconds) { RunTo(Now() + seconds); }
    template <class T>
    T* Get(const std::string& path) {
        SceneObject* o = engine.ActiveScene()->Find(path);
        EXPECT_TRUE(o) << path;
        return o ? o->GetComponent<T>() : nullptr;
    }
    bool Shown(const std::string& path) { return engine.ActiveScene()->Find(path)->ActiveSelf(); }
    static bool Control() { return FirstPersonController::canMove && FirstPersonController::canLook; }
    static bool Frozen() { return !FirstPersonController::canMove && !FirstPersonController::canLook; }

    // Sounds and activations since the last call, in order.
    std::vector<TracedEvent> Events() {
        std::vector<TracedEvent> events;
        std::istringstream lines(trace.str());
        for (std::string line; std::getline(lines, line);) {
            const nlohmann::json e = nlohmann::json::parse(line);
            const std::string ev = e.value("ev", "");
            if (ev == "sound")
                events.push_back({e["t"].get<double>(), e["src"].get<std::string>() + " " +
                                                            e["op"].get<std::string>() + " " +
                                                            e["clip"].get<std::string>()});
            else if (ev == "active")
                events.push_back({e["t"].get<double>(),
                                  e["obj"].get<std::string>() + (e["on"].get<bool>() ? " on" : " off")});
            else if (ev == "log")
                events.push_back({e["t"].get<double>(), "log " + e["msg"].get<std::string>()});
        }
        trace.str("");
        return events;
    }
    // The time of the one event that reads `what`, or -1 when there is none or more than one.
    static double TimeOf(const std::vector<TracedEvent>& events, const std::string& what) {
        double at = -1.0;
        int count = 0;
        for (const TracedEvent& e : events)
            if (e.what == what) {
                at = e.t;
                ++count;
            }
        return count == 1 ? at : -1.0;
    }
    static int Count(const std::vector<TracedEvent>& events, const std::string& what) {
        int n = 0;
        for (const TracedEvent& e : events) n += e.what == what ? 1 : 0;
        return n;
    }
    static std::shared_ptr<SoundClip> Silence(const std::string& name, float seconds) {
        return SoundClip::FromSamples(
            name, std::vector<std::int16_t>(static_cast<std::size_t>(seconds * 8000.0f)), 1, 8000);
    }

    static constexpr double kFrame = 1.0 / 60.0;
    Engine engine{NC_SOURCE_DIR "/content"};
    std::unique_ptr<EngineModules> modules;
    AudioModule& audio = modules->Audio();
    Input input{engine.Context().time};
    Prefs prefs{std::filesystem::path()};  // in memory
    std::ostringstream trace;
};

}  // namespace nc::test
