// The pause menu in both levels through the built game, headless: Escape and the on-screen button
// pause, Escape resumes, the maze's creature stands still meanwhile; a volume moved on the pause
// menu's audio page is in force in the next run with the same store.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace nc::e2e {
namespace {

// Plays the built game from scripted input and judges it by the trace it leaves. Play hands a
// scene, a script and the fields to watch to PlayScript and wraps the returned events in a
// PlayedRun. The tests take the times at which the menu was shown and hidden from it, then look up
// watched values and count sounds at or between those times. Each test has a TempDir of its own;
// the volume test gives the same one to two runs, which is how the setting travels from the first
// to the second.
struct PlayedRun {
    std::vector<nlohmann::json> trace;

    // Game times at which the pause menu was shown (true) or hidden (false).
    std::vector<double> Toggles(bool shown) const {
        std::vector<double> at;
        // The events are const, and nlohmann's const operator[] needs the key to exist, so "ev" is
        // tested first and "obj" and "on" are read for "active" events alone.
        for (const auto& e : trace)
            if (e["ev"] == "active" && e["obj"] == "PauseMenu/Menu" && e["on"] == shown)
                at.push_back(e["t"].get<double>());
        return at;
    }
    // Both ends are exclusive: a sound exactly at from or to is not counted.
    int SoundsBetween(const std::string& src, double from, double to) const {
        int n = 0;
        for (const auto& e : trace) {
            const double t = e["t"].get<double>();
            n += e["ev"] == "sound" && e["src"] == src && t > from && t < to ? 1 : 0;
        }
        return n;
    }
};

PlayedRun Play(const TempDir& dir, const std::string& scene, const std::string& script,
               const std::vector<std::string>& watches) {
    std::vector<std::string> options{"--scene", scene, "--seconds", "40"};
    // Each watch becomes two arguments, the option and its field, so an empty list adds nothing.
    for (const std::string& w : watches) {
        options.push_back("--watch");
        options.push_back(w);
    }
    return PlayedRun{PlayScript(dir, options, script)};
}

TEST(PauseRunTest, TheBedroomPausesByEscapeAndByTheOnScreenButtonAndResumesByEscape) {
    TempDir dir("pause-bedroom");
    const PlayedRun run =
        Play(dir, "2",
             R"({"when": "StartBedRoomSceneManager.isStartSceneEnd", "t": 2.0, "click": "op:StartBedRoomSceneManager.HideUIObjectiveHint"}
{"when": "StartBedRoomSceneManager.isStartSceneEnd", "t": 2.5, "key": "escape"}
{"when": "StartBedRoomSceneManager.isStartSceneEnd", "t": 4.0, "key": "escape"}
{"when": "StartBedRoomSceneManager.isStartSceneEnd", "t": 4.5, "touch": [0.5, 0.5]}
{"when": "StartBedRoomSceneManager.isStartSceneEnd", "t": 5.0, "click": "Player/TouchControls/Pause"}
{"when": "StartBedRoomSceneManager.isStartSceneEnd", "t": 6.0, "key": "escape"}
{"when": "StartBedRoomSceneManager.isStartSceneEnd", "t": 7.0, "quit": true}
)",
             {"FirstPersonController.canMove"});
    const std::vector<double> paused = run.Toggles(true), resumed = run.Toggles(false);
    // The loop indexes both lists up to 1, so a wrong count has to stop the test here; a third
    // toggle fails it too.
    ASSERT_EQ(paused.size(), 2u);
    ASSERT_EQ(resumed.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(paused[i], resumed[i]);
        EXPECT_EQ(WatchedAt(run.trace, "FirstPersonController.canMove", paused[i]), false);
        EXPECT_EQ(WatchedAt(run.trace, "FirstPersonController.canMove", resumed[i]), true);
    }
}

TEST(PauseRunTest, TheCreatureStandsStillWhileTheMazeIsPaused) {
    TempDir dir("pause-maze");
    const PlayedRun run = Play(dir, "3",
                               R"({"t": 4.0, "key": "escape"}
{"t": 12.0, "key": "escape"}
{"t": 16.0, "quit": true}
)",
                               {"NpcAI.isPaused", "NavAgent.speed", "Animator.speed"});
    const std::vector<double> paused = run.Toggles(true), resumed = run.Toggles(false);
    ASSERT_EQ(paused.size(), 1u);
    ASSERT_EQ(resumed.size(), 1u);
    EXPECT_EQ(WatchedAt(run.trace, "NpcAI.isPaused", paused[0]), true);
    EXPECT_EQ(WatchedAt(run.trace, "NpcAI.isPaused", resumed[0]), false);
    EXPECT_EQ(WatchedAt(run.trace, "Animator.speed", paused[0], "Creature"), 0.0);
    EXPECT_EQ(WatchedAt(run.trace, "Animator.speed", resumed[0], "Creature"), 1.0);
    // Without this, the check for silence below would also pass for a creature that never walked.
    EXPECT_GT(run.SoundsBetween("Feet", 0.0, paused[0]), 0) << "it walks before the pause";
    // The first 0.1 s is left out, so a step sounding just as the menu opens does not count.
    EXPECT_EQ(run.SoundsBetween("Feet", paused[0] + 0.1, resumed[0]), 0) << "no step while paused";
    // Samples every half second: a menu up from 4.0 to 12.0 gives 16 lookups, 4.0 to 11.5.
    for (double t = paused[0]; t < resumed[0]; t += 0.5)
        EXPECT_EQ(WatchedAt(run.trace, "NavAgent.speed", t, "Creature"), 0.0) << t;
}

TEST(PauseRunTest, AVolumeSetOnThePauseMenuHoldsInTheNextRun) {
    TempDir dir("pause-volume");
    const PlayedRun first = Play(dir, "2",
                                 R"({"t": 1.0, "key": "escape"}
{"t": 1.2, "click": "PauseMenu/Menu/Buttons/Options"}
{"t": 1.4, "click": "PauseMenu/Options/Audio"}
{"t": 1.6, "slider": "PauseMenu/AudioOptions/Page/Music", "value": 0.25}
{"t": 2.0, "quit": true}
)",
                                 {});
    bool stored = false;
    // Once true it stays true, whatever settings are written later. Comparing exactly is fine
    // because 0.25 has an exact binary form.
    for (const auto& e : first.trace)
        stored = stored || (e["ev"] == "prefs" && e["key"] == "music" && e["value"] == 0.25);
    EXPECT_TRUE(stored);

    const PlayedRun second = Play(dir, "3", R"({"t": 0.5, "quit": true}
)",
                                  {"AudioSettingsManager.musicVolumeValue"});
    const nlohmann::json level = WatchedAt(second.trace, "AudioSettingsManager.musicVolumeValue", 0.5);
    ASSERT_TRUE(level.is_number());
    // The slider's 0.25 is a linear gain and the watched level is in decibels: 20 * log10(0.25) is
    // about -12.04. The tolerance leaves room for float rounding.
    EXPECT_NEAR(level.get<double>(), 20.0 * std::log10(0.25), 1e-4);
}

}  // namespace
}  // namespace nc::e2e
