// The interface language through the built game: the device's language on a first run, kept in the
// store after, and a choice made on the main menu's language page carried into the level.
#include "GameRun.h"

#include <gtest/gtest.h>

namespace nc::e2e {
namespace {

// Through the title to the language page, French, back to the main page and into the bedroom.
constexpr const char* kChooseFrench = R"({"t": 0.5, "key": "space"}
{"t": 2.5, "click": "Canvas/Menu/Main/Options"}
{"t": 2.7, "click": "Canvas/Menu/Options/Language"}
{"t": 2.9, "click": "LanguageOptions/Page/French"}
{"t": 3.1, "click": "LanguageOptions/Page/Back"}
{"t": 3.3, "click": "Canvas/Menu/Options/Back"}
{"t": 3.5, "click": "Canvas/Menu/Main/Play"}
{"scene": 5, "t": 0.4, "key": "space"}
{"scene": 2, "t": 0.5, "quit": true}
)";

// The last value a watch traced for that object's field.
nlohmann::json Last(const std::vector<nlohmann::json>& trace, const std::string& key,
                    const std::string& obj) {
    nlohmann::json value;
    for (const auto& e : Events(trace, "watch"))
        if (e["key"] == key && e.value("obj", "") == obj) value = e["value"];
    return value;
}

int StoredLanguage(const std::vector<nlohmann::json>& trace) {
    int value = -1;
    for (const auto& e : Events(trace, "prefs"))
        if (e["key"] == "lang") value = e["value"].get<int>();
    return value;
}

TEST(LanguageRunTest, FrenchChosenInTheMainMenuStartsTheLevelsPauseMenuInFrench) {
    TempDir dir("language-french");
    const auto trace = PlayScript(dir,
                                  {"--scene", "1", "--lang", "en", "--seconds", "30", "--watch",
                                   "TextLabel.fontSize", "--watch", "TextLabel.text"},
                                  kChooseFrench);
    const auto scenes = Events(trace, "scene");
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes.back()["name"], "bedroom");
    EXPECT_EQ(StoredLanguage(trace), 1);
    // French sizes of the tables, 18 and 14, on our canvas (LanguageSettings::kTableSizeScale).
    constexpr double kTableSizeScale = 2.3;
    EXPECT_NEAR(
        Last(trace, "TextLabel.fontSize", "PauseMenu/GraphicsOptions/Page/Effects/Off/Label").get<double>(),
        18.0 * kTableSizeScale, 1e-4);
    EXPECT_NEAR(Last(trace, "TextLabel.fontSize", "PauseMenu/Menu/Buttons/MainMenu/Label").get<double>(),
                14.0 * kTableSizeScale, 1e-4);
    EXPECT_EQ(Last(trace, "TextLabel.text", "PauseMenu/Menu/Buttons/Resume/Label"), "REPRENDRE");
    EXPECT_EQ(Last(trace, "TextLabel.text", "PauseMenu/Menu/Buttons/MainMenu/Label"), "MENU PRINCIPAL");
}

TEST(LanguageRunTest, AFirstRunStoresTheDevicesLanguageAndLaterRunsKeepIt) {
    TempDir dir("language-first-run");
    for (const char* device : {"de", "it"}) {
        SCOPED_TRACE(device);
        const RunResult run =
            RunGame({"--headless", "--scene", "1", "--lang", device, "--seconds", "0.5", "--prefs",
                     dir / "prefs", "--trace", "-", "--watch", "TextLabel.text"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto trace = TraceLines(run.out);
        EXPECT_EQ(StoredLanguage(trace), 5) << "German, chosen by the first run's device";
        EXPECT_EQ(Last(trace, "TextLabel.text", "Canvas/Menu/Main/Play/Label"), "SPIELEN");
    }
}

}  // namespace
}  // namespace nc::e2e
