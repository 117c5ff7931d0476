// The player on its feet in the real maze, reached through the loading screen: walking, sprinting.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace nc::e2e {
namespace {

// Starts in the loading screen with its target set by the script, then checks speeds at chosen
// moments around each key's hold.
TEST(PlayerRunTest, LoadingScreenLeadsIntoTheMazeWhereThePlayerWalksAndSprints) {
    TempDir dir("player");
    const std::string script = R"({"t": 0.0, "set": "LoadingManager.loadSceneIndex", "value": 3}
{"t": 0.3, "key": "space"}
{"scene": 3, "t": 11.0, "key": "space"}
{"t": 11.2, "key": "space"}
{"t": 11.4, "key": "space"}
{"t": 11.5, "key": "w", "hold": 1.0}
{"t": 13.0, "key": "left shift", "hold": 0.2}
{"t": 14.0, "quit": true}
)";
    const auto trace =
        PlayScript(dir,
                   {"--scene", "5", "--seconds", "20", "--watch", "FirstPersonController._speed", "--watch",
                    "FirstPersonController.targetSpeed"},
                   script);
    const auto scenes = Events(trace, "scene");
    // The loading screen itself and the maze; the second entry's time is the zero point for all
    // the speeds below.
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[1]["index"], 3);
    const double entered = scenes[1]["t"].get<double>();
    EXPECT_NEAR(entered, 0.3, 0.02) << "the press starts the load, which takes over at once headless";

    // Speeds seen, by time since the maze became active.
    std::vector<std::pair<double, float>> speed, target;
    // Trace times run from the start of the game, the script's maze times from entering the maze.
    // Subtracting `entered` lets the checks use the script's numbers directly.
    for (const auto& w : Events(trace, "watch")) {
        const double t = w["t"].get<double>() - entered;
        if (w["key"] == "FirstPersonController._speed") speed.emplace_back(t, w["value"].get<float>());
        if (w["key"] == "FirstPersonController.targetSpeed") target.emplace_back(t, w["value"].get<float>());
    }
    // A series holds until its next entry, so the latest at or before the time is the value in
    // force. The small slack absorbs rounding from the subtraction, and an empty series reads as
    // 0.
    auto last = [](const auto& series, double before) {
        float value = 0.0f;
        for (auto [t, v] : series)
            if (t <= before + 1e-6) value = v;
        return value;
    };
    // The opening and its tutorial hold the player until the third press at 11.4 s.
    EXPECT_FLOAT_EQ(last(speed, 11.4), 0.0f) << "standing still";
    // W is held from 11.5 to 12.5, so this looks 0.1 s before its release, with 0.9 s to get up to
    // speed.
    EXPECT_FLOAT_EQ(last(speed, 12.4), 4.0f) << "walking reaches MoveSpeed";
    // The target is checked here, not the speed, so the time the player takes to slow down does
    // not matter.
    EXPECT_FLOAT_EQ(last(target, 12.9), 0.0f) << "stopped again";
    // Halfway through the 0.2 s hold of shift, when W has long been released: the sprint key alone
    // raises the target, while the actual speed may still be climbing.
    EXPECT_FLOAT_EQ(last(target, 13.1), 8.0f) << "sprinting aims at twice MoveSpeed";
    // Searches the whole trace without regard to time, so it shows that the stick was hidden at
    // some point, not when.
    const auto hidden = std::find_if(trace.begin(), trace.end(), [](const auto& e) {
        return e["ev"] == "active" && e["obj"] == "Player/TouchControls/MoveStick" && e["on"] == false;
    });
    EXPECT_NE(hidden, trace.end()) << "the move stick hides while sprinting";
}

}  // namespace
}  // namespace nc::e2e
