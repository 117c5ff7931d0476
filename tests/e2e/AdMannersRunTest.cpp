// Ads that respect the game, through the built game, headless: with softer scares on, the bedroom's
// interstitial is dropped when the door is opened right after the scare and shown when it is opened
// later, and without them it is shown either way; a
// rewarded ad taken in the middle of a chase holds the creature still and mutes the game, and the
// invisibility it pays for follows its close; with no network every scene change still happens.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace nc::e2e {
namespace {

double First(const std::vector<nlohmann::json>& trace,
             const std::function<bool(const nlohmann::json&)>& match) {
    for (const auto& e : trace)
        if (match(e)) return e["t"].get<double>();
    return -1.0;
}

std::vector<int> Scenes(const std::vector<nlohmann::json>& trace) {
    std::vector<int> scenes;
    for (const auto& e : Events(trace, "scene")) scenes.push_back(e["index"].get<int>());
    return scenes;
}

TEST(AdMannersRunTest, WithSofterScaresTheBedroomsInterstitialKeepsTenSecondsClearOfTheScare) {
    // The door is usable from the moment the lights go (7 s after the call); its interstitial is
    // asked for 5 s after it opens. The jump scare follows the lights by 0.5 s.
    struct Case {
        double doorAfterCall;
        bool scareComfort;
        const char* op;
    };
    for (const Case& c : {Case{7.3, true, "dropped"}, Case{12.7, true, "show"}, Case{7.3, false, "show"}}) {
        SCOPED_TRACE(std::to_string(c.doorAfterCall) + (c.scareComfort ? " softer scares" : " plain"));
        TempDir dir("ad-scare-" + std::to_string(static_cast<int>(c.doorAfterCall * 10)) +
                    (c.scareComfort ? "-soft" : ""));
        if (c.scareComfort) {
            std::filesystem::create_directories(dir / "prefs");
            dir.Write("prefs/prefs.json", R"({"ints": {"scarecomfort": 1}, "floats": {}})");
        }
        const auto trace = PlayScript(
            dir, {"--scene", "2", "--seconds", "90", "--ads", "fill"},
            R"({"when": "StartBedRoomSceneManager.isStartSceneEnd", "t": 2.0, "click": "Hints/FirstTimeHint/Panel/Close"}
{"when": "SmartPhoneManager.canInteractWithPhone", "t": 0.5, "goto": "tag:phone"}
{"when": "SmartPhoneManager.canInteractWithPhone", "t": 0.2, "key": "e"}
{"when": "SmartPhoneManager.callEnd", "t": )" +
                std::to_string(c.doorAfterCall - 0.2) + R"(, "goto": "tag:door"}
{"when": "SmartPhoneManager.callEnd", "t": 0.2, "key": "e"}
{"scene": 5, "t": 1.0, "quit": true}
)");
        const double scare = First(trace, [](const nlohmann::json& e) {
            return e["ev"] == "scare" && Has(e, "what", "jump-scare");
        });
        ASSERT_GT(scare, 0.0);
        const double asked = First(trace, [](const nlohmann::json& e) {
            return e["ev"] == "ad" && Has(e, "unit", "Interstitial_Android") &&
                   (Has(e, "op", "show") || Has(e, "op", "dropped"));
        });
        ASSERT_GT(asked, scare) << "the door never asked for its interstitial";
        const nlohmann::json& outcome =
            *std::find_if(trace.begin(), trace.end(), [&](const nlohmann::json& e) {
                return e["ev"] == "ad" && e["t"].get<double>() == asked && e.contains("unit");
            });
        EXPECT_EQ(outcome["op"], c.op) << asked - scare << " s after the scare";
        EXPECT_EQ(Scenes(trace), (std::vector<int>{2, 5})) << "the scene changes either way";
    }
}

TEST(AdMannersRunTest, ARewardedAdInTheMiddleOfAChaseHoldsTheCreatureStillAndMutes) {
    TempDir dir("ad-chase");
    // In the creature's way, then the hide key (a rewarded ad, then invisibility) once it gives chase.
    const auto trace = PlayScript(
        dir,
        {"--scene", "3", "--seconds", "40", "--watch", "NpcAI.isChasing", "--watch", "NavAgent.speed",
         "--watch", "NpcAI.isKilling", "--watch", "PlayerInvisibleManager.isPlayerInvisible"},
        R"({"t": 1.2, "teleport": [46.25, 0, 38.75], "yaw": 270}
{"when": "NpcAI.isChasing", "t": 0.1, "key": "q"}
{"when": "NpcAI.isChasing", "t": 8.5, "key": "enter"}
{"when": "NpcAI.isChasing", "t": 14.0, "quit": true}
)");
    auto ad = [&](const char* op) {
        return First(trace, [&](const nlohmann::json& e) {
            return e["ev"] == "ad" && Has(e, "unit", "Rewarded_Android") && Has(e, "op", op);
        });
    };
    const double shown = ad("show"), closed = ad("closed");
    ASSERT_GT(shown, 0.0);
    ASSERT_GT(closed, shown);
    EXPECT_EQ(First(trace,
                    [](const nlohmann::json& e) {
                        return e["ev"] == "watch" && Has(e, "key", "NpcAI.isKilling") &&
                               Has(e, "value", true);
                    }),
              -1.0)
        << "caught under the ad";
    EXPECT_DOUBLE_EQ(First(trace,
                           [](const nlohmann::json& e) {
                               return e["ev"] == "mute" && Has(e, "why", "ad") && Has(e, "on", true);
                           }),
                     shown);
    EXPECT_DOUBLE_EQ(First(trace,
                           [](const nlohmann::json& e) {
                               return e["ev"] == "mute" && Has(e, "why", "ad") && Has(e, "on", false);
                           }),
                     closed);
    // The creature's agent stands at 0 from the show to the close, and nothing else moves it.
    double speed = -1.0;
    for (const auto& e : trace) {
        const double t = e["t"].get<double>();
        if (e["ev"] == "watch" && Has(e, "key", "NavAgent.speed") && e.value("obj", "") == "Creature") {
            if (t > shown && t < closed)
                ADD_FAILURE() << "the creature's speed changed under the ad: " << e.dump();
            if (t <= shown) speed = e["value"].get<double>();
        }
        if (e["ev"] == "sound" && Has(e, "src", "Feet") && t > shown + 0.1 && t < closed)
            ADD_FAILURE() << "a step under the ad: " << e.dump();
    }
    EXPECT_EQ(speed, 0.0) << "held from the frame of the show";
    const double invisible = First(trace, [](const nlohmann::json& e) {
        return e["ev"] == "watch" && Has(e, "key", "PlayerInvisibleManager.isPlayerInvisible") &&
               Has(e, "value", true);
    });
    EXPECT_GE(invisible, closed) << "the grant follows the close";
    EXPECT_LT(invisible, closed + 0.1);
}

TEST(AdMannersRunTest, WithNoNetworkEveryFlowStillReachesItsScene) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string script;
        std::vector<int> scenes;
    };
    const std::vector<Case> cases = {
        {"launch-to-bedroom",
         {"--seconds", "60"},
         R"({"scene": 5, "t": 0.5, "key": "space"}
{"scene": 1, "t": 0.5, "key": "space"}
{"t": 2.5, "click": "Canvas/Menu/Main/Play"}
{"scene": 5, "t": 0.5, "key": "space"}
{"scene": 2, "t": 1.0, "quit": true}
)",
         {0, 5, 1, 5, 2}},
        {"end-to-menu",
         {"--scene", "4", "--seconds", "60"},
         R"({"scene": 5, "t": 0.5, "key": "space"}
{"scene": 1, "t": 1.0, "quit": true}
)",
         {4, 5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir(std::string("ad-offline-") + c.name);
        std::vector<std::string> options = c.options;
        options.insert(options.end(), {"--ads", "offline"});
        const auto trace = PlayScript(dir, options, c.script);
        EXPECT_EQ(Scenes(trace), c.scenes);
        for (const auto& e : trace) EXPECT_FALSE(e["ev"] == "ad" && e.value("op", "") == "show") << e.dump();
        EXPECT_NE(First(trace,
                        [](const nlohmann::json& e) {
                            return e["ev"] == "log" && e["msg"].get<std::string>().starts_with(
                                                           "Initialization Failed: the ad network cannot");
                        }),
                  -1.0);
    }
}

}  // namespace
}  // namespace nc::e2e
