// The graphics page's choices kept across runs: effects switched off and low quality chosen by
// scripted clicks in one run, and the next run's bedroom starting on them.
#include "GameRun.h"

#include <gtest/gtest.h>

namespace nc::e2e {
namespace {

namespace fs = std::filesystem;

// The shipped graphics page, shown, as the only scene of a content folder of its own.
void WriteOptionsContent(const TempDir& dir) {
    const fs::path content = dir / "content";
    for (const char* file :
         {"prefabs/ui/graphics_options.json", "prefabs/ui/menu_button.json", "quality.json",
          "audio/mixer.json", "textures/ui/panel.png", "textures/ui/button.png", "textures/ui/button_hot.png",
          "textures/ui/button_active.png", "sounds/ui_click.ogg", "sounds/ui_hover.ogg",
          "fonts/DejaVuSans-Bold.ttf"}) {
        fs::create_directories((content / file).parent_path());
        fs::copy_file(fs::path(NC_SOURCE_DIR) / "content" / file, content / file);
    }
    fs::create_directories(content / "scenes");
    dir.Write("content/scenes/catalogue.json",
              R"({"scenes": [{"index": 0, "name": "options", "file": "scenes/options.json"}]})");
    dir.Write("content/scenes/options.json", R"({"name": "options", "objects": [
      {"prefab": "prefabs/ui/graphics_options.json", "name": "GraphicsOptions",
       "overrides": {"Page": {"active": true}}}]})");
}

TEST(QualityRunTest, ChoicesMadeOnTheGraphicsPageHoldInTheNextRunFromItsFirstFrame) {
    TempDir dir("quality");
    WriteOptionsContent(dir);
    const std::string choose =
        dir.Write("choose.jsonl", R"({"t": 0.2, "click": "GraphicsOptions/Page/Effects/Off"}
{"t": 0.3, "click": "GraphicsOptions/Page/Quality/Low"}
{"t": 0.4, "quit": true}
)");
    const RunResult first = RunGame({"--headless", "--content", dir / "content", "--input", choose,
                                     "--seconds", "1", "--prefs", dir / "prefs", "--trace", "-"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_TRUE(Events(TraceLines(first.out), "input-error").empty()) << first.out;

    const RunResult level = RunGame({"--headless", "--scene", "2", "--seconds", "2", "--prefs", dir / "prefs",
                                     "--trace", "-", "--watch", "QualitySettingsManager.graphiqueIndex"});
    ASSERT_EQ(level.exitCode, 0) << level.err;
    const auto trace = TraceLines(level.out);
    const auto scenes = Events(trace, "scene");
    ASSERT_EQ(scenes.size(), 1u) << level.out;
    std::vector<nlohmann::json> switches;
    for (const auto& e : Events(trace, "active"))
        if (e["obj"] == "PostProcessing") switches.push_back(e);
    // Hidden in the tick of the level's first frame, before that frame draws; never shown after.
    ASSERT_EQ(switches.size(), 1u) << level.out;
    EXPECT_EQ(switches[0]["on"], false);
    EXPECT_EQ(switches[0]["f"], scenes[0]["f"].get<int>() + 1);
    const auto watches = Events(trace, "watch");
    ASSERT_FALSE(watches.empty()) << level.out;
    EXPECT_EQ(watches.back()["value"], 0) << "low quality restored";
    for (const auto& e : Events(trace, "prefs"))
        EXPECT_NE(e["key"], "quality") << "loading writes nothing back: " << e.dump();
}

}  // namespace
}  // namespace nc::e2e
