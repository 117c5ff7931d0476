// The way through the game's scenes today: the intro, the loading screen, the main menu's Play
// button and the loading screen again, into the maze.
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
    const std::string script = dir.Write("flow.jsonl", R"({"scene": 5, "t": 0.5, "key": "space"}
{"scene": 1, "t": 0.5, "key": "space"}
{"t": 2.5, "click": "Canvas/Menu/Main/Play"}
{"scene": 5, "t": 2.0, "touch": [0.5, 0.5]}
{"scene": 2, "t": 1.0, "quit": true}
)");
    const RunResult run = RunGame(
        {"--headless", "--input", script, "--seconds", "40", "--prefs", dir / "prefs", "--trace", "-"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto trace = TraceLines(run.out);
    EXPECT_EQ(ScenesOf(trace), (std::vector<int>{0, 5, 1, 5, 2}));
    // The intro runs its length before the game moves on; the loading screen waits for its press.
    const auto scenes = Events(trace, "scene");
    EXPECT_NEAR(scenes[1]["t"].get<double>(), 7.5, 0.05);
    EXPECT_NEAR(scenes[4]["t"].get<double>() - scenes[3]["t"].get<double>(), 2.0, 0.05);
    EXPECT_TRUE(Events(trace, "input-error").empty()) << run.out;
}

TEST(FlowRunTest, APressSkipsTheIntro) {
    TempDir dir("flow-skip");
    const std::string script = dir.Write("skip.jsonl", R"({"t": 1.0, "key": "enter"}
{"scene": 5, "t": 0.2, "quit": true}
)");
    const RunResult run = RunGame(
        {"--headless", "--input", script, "--seconds", "5", "--prefs", dir / "prefs", "--trace", "-"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto scenes = Events(TraceLines(run.out), "scene");
    ASSERT_EQ(scenes.size(), 2u) << run.out;
    EXPECT_EQ(scenes[1]["index"], 5);
    EXPECT_NEAR(scenes[1]["t"].get<double>(), 1.0, 0.05);
}

}  // namespace
}  // namespace nc::e2e
