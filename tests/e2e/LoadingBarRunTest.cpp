// The loading screen's bar as a player on a slow device sees it: held back by --load-delay, it
// rises with the load's progress until the next scene takes over.
#include "GameRun.h"

#include <gtest/gtest.h>

namespace nc::e2e {
namespace {

TEST(LoadingBarRunTest, TheBarRisesWithProgressUntilTheSceneTakesOver) {
    TempDir dir("loading-bar");
    const std::string script = R"({"t": 0.0, "set": "LoadingManager.loadSceneIndex", "value": 1}
{"t": 0.5, "key": "space"}
)";
    auto run = [&](const std::string& delay) {
        return PlayScript(
            dir, {"--scene", "5", "--seconds", "30", "--load-delay", delay, "--watch", "ProgressBar.value"},
            script);
    };
    const auto slow = run("0.02");
    std::vector<double> values;
    for (const auto& e : Events(slow, "watch"))
        if (e["key"] == "ProgressBar.value") values.push_back(e["value"].get<double>());
    const auto scenes = Events(slow, "scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[1]["index"], 1);
    const double took = scenes[1]["t"].get<double>() - 0.5;
    EXPECT_GT(took, 1.0) << "held back";
    ASSERT_GT(values.size(), 20u) << "seen at many steps";
    for (std::size_t i = 1; i < values.size(); ++i) EXPECT_GE(values[i], values[i - 1]) << "at " << i;
    EXPECT_GT(values.back(), 0.9);

    // Without the delay the load ends in the frame of the press, as before.
    const auto fast = run("0");
    const auto fastScenes = Events(fast, "scene");
    ASSERT_EQ(fastScenes.size(), 2u);
    EXPECT_LT(fastScenes[1]["t"].get<double>() - 0.5, 0.05);
}

}  // namespace
}  // namespace nc::e2e
