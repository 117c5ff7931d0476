// The loading scene's sample page rendered offscreen: the styled title, prompt and progress bar
// show in the screenshot.
#include "../e2e/GameRun.h"

#include "engine/image/Image.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

namespace nc::e2e {
namespace {

namespace fs = std::filesystem;

// The game's content with the loading page as it looks while loading: the bar shown, 40 % full, and
// nothing to load.
fs::path LoadingPageMidway(const TempDir& dir) {
    const fs::path root = dir / "content";
    const fs::path game = NC_SOURCE_DIR "/content";
    fs::create_directories(root / "scenes");
    for (const fs::directory_entry& entry : fs::directory_iterator(game))
        if (entry.path().filename() != "scenes")
            fs::create_directory_symlink(entry.path(), root / entry.path().filename());
    fs::copy_file(game / "scenes" / "catalogue.json", root / "scenes" / "catalogue.json");
    nlohmann::json page = nlohmann::json::parse(std::ifstream(game / "scenes" / "loading.json"));
    auto& objects = page["objects"];
    objects.erase(
        std::remove_if(objects.begin(), objects.end(), [](const auto& o) { return o["name"] == "Loading"; }),
        objects.end());
    nlohmann::json& canvas =
        *std::find_if(objects.begin(), objects.end(), [](const auto& o) { return o["name"] == "Canvas"; });
    nlohmann::json& panel = *std::find_if(canvas["children"].begin(), canvas["children"].end(),
                                          [](const auto& o) { return o["name"] == "Panel"; });
    for (auto& child : panel["children"])
        if (child["name"] == "LoadSlider") {
            child["active"] = true;
            for (auto& c : child["components"])
                if (c["type"] == "ProgressBar") c["value"] = 0.4;
        }
    std::ofstream(root / "scenes" / "loading.json") << page.dump();
    return root;
}

TEST(UiScreenshotTest, LoadingPageShowsItsStyledTextAndBar) {
    TempDir dir("ui-shot");
    const std::string shot = dir / "loading.png";
    const RunResult run =
        RunGame({"--offscreen", "--scene", "5", "--size", "640x360", "--screenshot", "0.1:" + shot, "--prefs",
                 dir / "prefs", "--content", LoadingPageMidway(dir).string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Image image;
    std::string error;
    ASSERT_TRUE(DecodeImageFile(shot, image, error)) << error;
    // Red title and bar, bone-white prompt, near-black elsewhere. The title sits in the top third
    // of the panel, the bar in its bottom third.
    int red = 0, pale = 0, redInBar = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.Pixel(x, y);
            if (p[0] > 120 && p[1] < 70 && p[2] < 70) {
                ++red;
                if (y > image.height * 0.58 && y < image.height * 0.70) ++redInBar;
            }
            if (p[0] > 170 && p[1] > 160 && p[2] > 140) ++pale;
        }
    EXPECT_GT(red, 2000) << "title and bar";
    EXPECT_GT(redInBar, 400) << "the bar's fill";
    EXPECT_GT(pale, 300) << "the prompt's letters";
    EXPECT_LT(red + pale, image.width * image.height / 4) << "the rest stays dark";
}

}  // namespace
}  // namespace nc::e2e
