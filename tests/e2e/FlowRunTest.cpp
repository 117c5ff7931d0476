// The road from launch: the intro and the warning, the interstitial and the loading screen, the
// title, the main menu's Play button and the loading screen again, into the bedroom.
#include "GameRun.h"

#include <gtest/gtest.h>

namespace nc::e2e {
namespace {

std::vector<int> ScenesOf(const std::vector<nlohmann::json>& trace) {
    std::vector<int> scenes;
    for (const nlohmann::json& e : Events(trace, "scene")) scenes.push_back(e["index"].get<int>());
    return scenes;
}

// The first object's activation of `obj` as traced, in game time; -1 when it never came.
double ShownAt(const std::vector<nlohmann::json>& trace, const std::string& obj) {
    for (const nlohmann::json& e : Events(trace, "active"))
        if (e["obj"] == obj && e["on"] == true) return e["t"].get<double>();
    return -1.0;
}

TEST(FlowRunTest, FromLaunchThroughTheTitleAndTheMenuIntoTheBedroom) {
    TempDir dir("flow");
    const std::string script = dir.Write("flow.jsonl", R"({"scene": 5, "t": 5.3, "key": "enter"}
{"t": 5.6, "key": "space"}
{"scene": 1, "t": 0.5, "key": "space"}
{"t": 2.5, "click": "Canvas/Menu/Main/Play"}
{"scene": 5, "t": 2.0, "touch": [0.5, 0.5]}
{"scene": 2, "t": 1.0, "quit": true}
)");
    const RunResult run = RunGame(
        {"--headless", "--input", script, "--seconds", "40", "--prefs", dir / "prefs", "--trace", "-"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto trace = TraceLines(run.out);
    ASSERT_EQ(ScenesOf(trace), (std::vector<int>{0, 5, 1, 5, 2}));
    const auto scenes = Events(trace, "scene");
    auto at = [&](int i) { return scenes[static_cast<std::size_t>(i)]["t"].get<double>(); };
    // The intro and the warning take ten seconds; the boot's interstitial is closed after its
    // countdown, and the loading screen waits for its press.
    EXPECT_NEAR(at(1), 10.0, 0.05);
    EXPECT_NEAR(at(2) - at(1), 5.6, 0.05);
    // The title's press at 0.5 s fades the prompt for 1.5 s; Play covers the menu and leaves 1.5 s
    // after its press.
    EXPECT_NEAR(ShownAt(trace, "Canvas/Menu/Main") - at(2), 2.0, 0.05);
    EXPECT_NEAR(ShownAt(trace, "Cover/BlackPanel") - at(2), 2.5, 0.05);
    EXPECT_NEAR(at(3) - at(2), 4.0, 0.05);
    EXPECT_NEAR(at(4) - at(3), 2.0, 0.05);
    EXPECT_TRUE(Events(trace, "input-error").empty()) << run.out;
}

}  // namespace
}  // namespace nc::e2e
