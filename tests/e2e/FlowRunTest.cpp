// The way through the game's scenes today: the intro and the warning, the interstitial and the
// loading screen, the main menu's Play button and the loading screen again, into the maze.
#include "GameRun.h"

#include <gtest/gtest.h>

namespace nc::e2e {
namespace {

std::vector<int> ScenesOf(const std::vector<nlohmann::json>& trace) {
    std::vector<int> scenes;
    for (const nlohmann::json& e : Events(trace, "scene")) scenes.push_back(e["index"].get<int>());
    return scenes;
}

TEST(FlowRunTest, BootMenuAndLoadingScreenLeadIntoTheBedroom) {
    TempDir dir("flow");
    const std::string script = dir.Write("flow.jsonl", R"({"scene": 5, "t": 5.3, "key": "enter"}
{"t": 5.6, "key": "space"}
{"scene": 1, "t": 0.5, "click": "Canvas/Main/PlayButton"}
{"scene": 5, "t": 2.0, "touch": [0.5, 0.5]}
{"scene": 2, "t": 1.0, "quit": true}
)");
    const RunResult run = RunGame(
        {"--headless", "--input", script, "--seconds", "40", "--prefs", dir / "prefs", "--trace", "-"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto trace = TraceLines(run.out);
    EXPECT_EQ(ScenesOf(trace), (std::vector<int>{0, 5, 1, 5, 2}));
    // The intro and the warning take ten seconds before the game moves on, the boot's interstitial
    // is closed after its countdown, and the loading screen waits for its press.
    const auto scenes = Events(trace, "scene");
    EXPECT_NEAR(scenes[1]["t"].get<double>(), 10.0, 0.05);
    EXPECT_NEAR(scenes[4]["t"].get<double>() - scenes[3]["t"].get<double>(), 2.0, 0.05);
    EXPECT_TRUE(Events(trace, "input-error").empty()) << run.out;
}

}  // namespace
}  // namespace nc::e2e
