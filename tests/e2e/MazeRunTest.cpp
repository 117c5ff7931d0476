// The maze played through headless: the opening and its tutorial, the code read off the keypad's
// draw, typed key by key with E through the view ray, and the exit door to the end scene through
// the loading screen.
#include "GameRun.h"

#include <gtest/gtest.h>

namespace nc::e2e {
namespace {

std::string DoorCode(const TempDir& dir) {
    const auto trace =
        PlayScript(dir, {"--scene", "3", "--seed", "11", "--watch", "keypadManager.doorKeyCode"},
                   R"({"t": 0.1, "quit": true})"
                   "\n");
    std::string code;
    for (const auto& e : Events(trace, "watch")) code = e["value"];
    return code;
}

TEST(MazeRunTest, TheCodeTypedOnTheKeypadOpensTheExitToTheEndScene) {
    TempDir dir("maze-run");
    const std::string code = DoorCode(dir);
    ASSERT_EQ(code.size(), 4u);

    // After the fall (9 s) and the tutorial (1.5 s later, three presses), at the keypad.
    std::string lines = R"({"scene": 3, "t": 11.0, "key": "space"}
{"t": 11.2, "key": "space"}
{"t": 11.4, "key": "space"}
{"t": 11.6, "teleport": [66.25, 0, 73.9]}
)";
    double t = 11.8;
    auto at = [&t] {
        t += 0.2;
        return R"({"t": )" + std::to_string(t);
    };
    auto use = [&](const std::string& object) {
        lines += at() + R"(, "face": ")" + object + "\"}\n";
        lines += at() + R"(, "key": "e"})" + "\n";
    };
    for (char digit : code) use(std::string("Level/Keypad/Keys/Key") + digit);
    use("Level/Keypad/Keys/KeyOK");
    lines += at() + R"(, "teleport": [71.25, 0, 74.0]})" + "\n";  // before the exit door, two cells on
    use("Level/ExitDoor/Hinge/Leaf");
    // The interstitial covers the loading screen: closed after its countdown, then the press.
    lines += R"({"scene": 5, "t": 5.3, "key": "enter"})"
             "\n";
    lines += R"({"t": 5.6, "key": "space"})"
             "\n";
    lines += R"({"scene": 4, "t": 0.5, "quit": true})"
             "\n";
    const auto trace = PlayScript(dir,
                                  {"--scene", "3", "--seed", "11", "--seconds", "40", "--watch",
                                   "keypadManager.isOpen", "--watch", "LoadingManager.loadSceneIndex"},
                                  lines);
    double opened = -1, exit = -1, loading = -1;
    for (const auto& e : trace) {
        if (e["ev"] == "watch" && e["key"] == "keypadManager.isOpen" && e["value"] == true) opened = e["t"];
        if (e["ev"] == "active" && e["obj"] == "EndPanel/Panel" && e["on"] == true) exit = e["t"];
        if (e["ev"] == "scene" && e["index"] == 5) loading = e["t"];
    }
    ASSERT_GT(opened, 0.0) << "the code opened the keypad";
    ASSERT_GT(exit, opened) << "the exit door answered after the code";
    EXPECT_NEAR(loading - exit, 1.5, 0.05) << "the end scene comes through the loading screen";
    const auto scenes = Events(trace, "scene");
    ASSERT_EQ(scenes.size(), 3u);
    EXPECT_EQ(scenes[2]["index"], 4);
    const auto ads = Events(trace, "ad");
    EXPECT_TRUE(std::any_of(ads.begin(), ads.end(), [](const auto& a) { return a["op"] == "show"; }))
        << "an interstitial was asked for before the end";
}

// goto puts the player before the keypad's face, in sight of the key, from wherever the player
// comes: each key is pressed after a teleport to a code area across the maze.
TEST(MazeRunTest, GotoFromAcrossTheMazeReachesEveryKeyOfTheKeypad) {
    TempDir dir("maze-goto");
    const std::string code = DoorCode(dir);
    ASSERT_EQ(code.size(), 4u);
    std::string lines = R"({"scene": 3, "t": 11.0, "key": "space"}
{"t": 11.2, "key": "space"}
{"t": 11.4, "key": "space"}
)";
    double t = 11.4;
    int area = 0;
    auto press = [&](const std::string& key) {
        auto at = [&t] { return R"({"t": )" + std::to_string(t += 0.2); };
        lines += at() + R"(, "teleport": "has:KeyCodeAreaManager", "index": )" + std::to_string(area++ % 4) +
                 "}\n";
        lines += at() + R"(, "goto": "Level/Keypad/Keys/)" + key + "\"}\n";
        lines += at() + R"(, "key": "e"})" + "\n";
    };
    for (char digit : code) press(std::string("Key") + digit);
    press("KeyOK");
    lines += R"({"t": )" + std::to_string(t + 0.5) + R"(, "quit": true})" + "\n";
    const auto trace = PlayScript(dir,
                                  {"--scene", "3", "--seed", "11", "--seconds", "30", "--watch",
                                   "keypadManager.isOpen", "--watch", "WorldTextLabel.text"},
                                  lines);
    std::string shown;
    bool opened = false;
    for (const auto& e : Events(trace, "watch")) {
        if (e["key"] == "WorldTextLabel.text" && e["obj"] == "Level/Keypad/Display/NumPad")
            shown = e["value"];
        if (e["key"] == "keypadManager.isOpen" && e["value"] == true) opened = true;
    }
    EXPECT_EQ(shown, code) << "every digit was pressed";
    EXPECT_TRUE(opened) << "and OK";
}

}  // namespace
}  // namespace nc::e2e
