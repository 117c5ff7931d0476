// Every setting the main menu's option pages change, set through the pages as a player would, kept
// across a quit and a new start of the game.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace nc::e2e {
namespace {

// Through the title and the options page to each option page, changing everything on it.
constexpr const char* kChangeEverything = R"({"t": 0.5, "key": "space"}
{"t": 2.5, "click": "Canvas/Menu/Main/Options"}
{"t": 2.7, "click": "Canvas/Menu/Options/Audio"}
{"t": 2.9, "slider": "AudioOptions/Page/Master", "value": 0.4}
{"t": 3.0, "slider": "AudioOptions/Page/Music", "value": 0.25}
{"t": 3.1, "slider": "AudioOptions/Page/Effects", "value": 0.55}
{"t": 3.3, "click": "AudioOptions/Page/Back"}
{"t": 3.5, "click": "Canvas/Menu/Options/Graphics"}
{"t": 3.7, "click": "GraphicsOptions/Page/Quality/Low"}
{"t": 3.9, "click": "GraphicsOptions/Page/Effects/Off"}
{"t": 4.1, "click": "GraphicsOptions/Page/Back"}
{"t": 4.3, "click": "Canvas/Menu/Options/Game"}
{"t": 4.5, "slider": "GameOptions/Page/Sensitivity", "value": 0.8}
{"t": 4.7, "click": "GameOptions/Page/Back"}
{"t": 4.75, "click": "Canvas/Menu/Options/Language"}
{"t": 4.8, "click": "LanguageOptions/Page/Russian"}
{"t": 4.85, "click": "LanguageOptions/Page/Back"}
{"t": 4.9, "click": "Canvas/Menu/Options/Back"}
{"t": 5.1, "click": "Canvas/Menu/Main/Quit"}
{"t": 5.3, "click": "Canvas/Menu/Exit/Yes"}
)";

// Two runs share one prefs folder: the first changes the settings by script, the second only
// starts and is watched. The test depends on PlayScript storing its prefs in the same dir /
// "prefs" that the second run is given.
TEST(MenuSettingsRunTest, VolumesQualityEffectsAndSensitivitySetInTheMenuAreThereAfterARestart) {
    TempDir dir("menu-settings");
    // The 20 s are only an upper limit; the script's last click, at 5.3 s, is meant to end the
    // run.
    const auto firstTrace = PlayScript(dir, {"--scene", "1", "--seconds", "20"}, kChangeEverything);
    const auto quit = Events(firstTrace, "quit");
    ASSERT_EQ(quit.size(), 1u);
    // The quit is due at 5.3 + 1.5 = 6.8 s. Had a click on the way to the exit page missed, the
    // run would go on to its 20 s limit and fail here.
    EXPECT_NEAR(quit[0]["t"].get<double>(), 5.3 + 1.5, 0.05)
        << "the leave button ends the game after its wait";

    // This run gets no input script, so the values it reports come from the store and the game's
    // own start-up. Each field has to be named by its own --watch to appear in the trace that is
    // read below.
    const RunResult second = RunGame({"--headless",
                                      "--scene",
                                      "1",
                                      "--seconds",
                                      "1",
                                      "--prefs",
                                      dir / "prefs",
                                      "--trace",
                                      "-",
                                      "--watch",
                                      "AudioSettingsManager.masterVolumeValue",
                                      "--watch",
                                      "AudioSettingsManager.musicVolumeValue",
                                      "--watch",
                                      "AudioSettingsManager.sfxVolumeValue",
                                      "--watch",
                                      "QualitySettingsManager.graphiqueIndex",
                                      "--watch",
                                      "QualitySettingsManager.effectIndex",
                                      "--watch",
                                      "GameSettingsManager.sensetivityCam"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const auto trace = TraceLines(second.out);
    // The sliders' change events rewrite what was loaded, the same values: nothing is reset.
    const std::map<std::string, double> stored = {{"master", 0.4}, {"music", 0.25}, {"sfx", 0.55},
                                                  {"quality", 0},  {"effect", 1},   {"camspeed", 0.8},
                                                  {"lang", 4}};
    // Clicked choices are stored as indices: Low is quality 0, effects Off is effect 1 and Russian
    // is lang 4. Sliders are stored as set, between 0 and 1. A second run that writes no prefs at
    // all passes this loop too; the watched fields below are what show that the values were
    // loaded.
    for (const auto& e : Events(trace, "prefs")) {
        const std::string key = e["key"];
        // A key outside the map means the start wrote a setting that the script did not choose.
        // Stopping here also keeps stored.at from throwing on it.
        ASSERT_TRUE(stored.contains(key)) << e.dump();
        EXPECT_NEAR(e["value"].get<double>(), stored.at(key), 1e-6) << key;
    }
    struct Expected {
        const char* key;
        double value;
    };
    // The volume fields hold decibels, while the store holds the slider's position. A master
    // volume of 0.4 becomes 20 * log10(0.4), about -7.96, and 0.25 becomes about -12.04. The
    // script's volumes have to stay above 0, where the logarithm would be minus infinity. The
    // other three fields are compared with their stored values unchanged.
    for (const Expected& e : {Expected{"AudioSettingsManager.masterVolumeValue", 20.0 * std::log10(0.4)},
                              Expected{"AudioSettingsManager.musicVolumeValue", 20.0 * std::log10(0.25)},
                              Expected{"AudioSettingsManager.sfxVolumeValue", 20.0 * std::log10(0.55)},
                              Expected{"QualitySettingsManager.graphiqueIndex", 0},
                              Expected{"QualitySettingsManager.effectIndex", 1},
                              Expected{"GameSettingsManager.sensetivityCam", 0.8}}) {
        // The time asked for, 0.5 s, has to lie within the second run's single second and leave
        // the start-up time to apply the stored settings.
        const nlohmann::json value = WatchedAt(trace, e.key, 0.5);
        // The type is checked first because get<double>() throws on a JSON value that is not a
        // number, which would hide the key and the trace printed here.
        ASSERT_TRUE(value.is_number()) << e.key << "\n" << second.out;
        EXPECT_NEAR(value.get<double>(), e.value, 1e-3) << e.key;
    }
}

}  // namespace
}  // namespace nc::e2e
