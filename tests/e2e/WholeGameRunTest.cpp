// The whole game headless, from the bedroom to the main menu's title: the hint, the phone, the scare and
// the door; the maze's opening and tutorial, the code typed through the view ray, the exit door;
// the end scene; each change through the loading screen, the interstitials closed as a player
// would. The door code is read off a first run that takes the same road into the maze with the
// same seed, so the second draws the same code.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace nc::e2e {
namespace {

// The bedroom as a player goes through it, and the loading screen into the maze.
const char* kBedroom =
    R"({"when": "StartBedRoomSceneManager.isStartSceneEnd", "t": 2.0, "click": "Hints/FirstTimeHint/Panel/Close"}
{"when": "SmartPhoneManager.canInteractWithPhone", "t": 0.5, "goto": "tag:phone"}
{"when": "SmartPhoneManager.canInteractWithPhone", "t": 0.2, "key": "e"}
{"when": "SmartPhoneManager.callEnd", "t": 12.5, "goto": "tag:door"}
{"when": "SmartPhoneManager.callEnd", "t": 0.2, "key": "e"}
{"scene": 5, "t": 5.3, "key": "enter"}
{"t": 5.6, "key": "space"}
)";

// An interstitial covers the loading screen: closed after its countdown, then the press.
std::string ThroughTheLoadingScreen() {
    return R"({"scene": 5, "t": 5.3, "key": "enter"}
{"t": 5.6, "key": "space"}
)";
}

std::vector<nlohmann::json> Play(const TempDir& dir, const std::string& script) {
    return PlayScript(dir,
                      {"--scene", "2", "--seed", "5", "--seconds", "200", "--watch",
                       "keypadManager.doorKeyCode", "--watch", "NpcAI.isKilling"},
                      script);
}

TEST(WholeGameRunTest, FromTheBedroomThroughTheMazeToTheEndAndBackToTheMenu) {
    TempDir dir("whole-game");
    std::string code;
    for (const auto& e : Play(dir, std::string(kBedroom) + R"({"scene": 3, "t": 0.5, "quit": true})"
                                                           "\n"))
        if (e["ev"] == "watch" && e["key"] == "keypadManager.doorKeyCode") code = e["value"];
    ASSERT_EQ(code.size(), 4u) << "the first run reached the maze";

    std::string maze = R"({"scene": 3, "t": 11.0, "key": "space"}
{"t": 11.2, "key": "space"}
{"t": 11.4, "key": "space"}
{"t": 11.6, "teleport": [66.25, 0, 73.9]}
)";
    double t = 11.8;
    auto use = [&](const std::string& object) {
        maze += R"({"t": )" + std::to_string(t += 0.2) + R"(, "face": ")" + object + "\"}\n";
        maze += R"({"t": )" + std::to_string(t += 0.2) + R"(, "key": "e"})" + "\n";
    };
    for (char digit : code) use(std::string("Level/Keypad/Keys/Key") + digit);
    use("Level/Keypad/Keys/KeyOK");
    maze += R"({"t": )" + std::to_string(t += 0.2) + R"(, "teleport": [71.25, 0, 74.0]})" + "\n";
    use("Level/ExitDoor/Hinge/Leaf");
    const std::string script = std::string(kBedroom) + maze + ThroughTheLoadingScreen() +
                               R"({"scene": 4, "t": 1.0, "key": "e"})"
                               "\n" +
                               ThroughTheLoadingScreen() +
                               R"({"scene": 1, "t": 3.0, "key": "space"})"
                               "\n"
                               R"({"t": 5.0, "quit": true})"
                               "\n";
    const auto trace = Play(dir, script);
    for (const auto& e : trace)
        EXPECT_FALSE(e["ev"] == "watch" && e["key"] == "NpcAI.isKilling" && e["value"] == true) << "caught";
    std::vector<int> scenes;
    for (const auto& e : Events(trace, "scene")) scenes.push_back(e["index"].get<int>());
    EXPECT_EQ(scenes, (std::vector<int>{2, 5, 3, 5, 4, 5, 1})) << "bedroom, maze, end, menu";
    const auto ads = Events(trace, "ad");
    EXPECT_EQ(std::count_if(ads.begin(), ads.end(), [](const auto& a) { return a["op"] == "show"; }), 3)
        << "an interstitial at each of the three changes";
    // Back in the menu, the title asks for a press again before the main page shows.
    const double menuAt = Events(trace, "scene").back()["t"].get<double>();
    const auto active = Events(trace, "active");
    const auto mainPage = std::find_if(active.begin(), active.end(), [](const auto& e) {
        return e["obj"] == "Canvas/Menu/Main" && e["on"] == true;
    });
    ASSERT_NE(mainPage, active.end());
    EXPECT_NEAR((*mainPage)["t"].get<double>() - menuAt, 3.0 + 1.5, 0.05);
}

}  // namespace
}  // namespace nc::e2e
