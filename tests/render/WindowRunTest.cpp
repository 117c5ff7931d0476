// The game as players run it: in a real window on an X server (Xvfb), drawing the maze.
#include "../e2e/GameRun.h"

#include "engine/image/Image.h"

#include <gtest/gtest.h>

namespace nc::e2e {
namespace {

TEST(WindowRunTest, AWindowUnderXvfbShowsTheMaze) {
    TempDir dir("window");
    const std::string shot = dir / "window.png";
    // Not offscreen: SDL opens an X window and a GL context on it, and the SDL input device runs.
    // After the fall into the maze (9 s), before the tutorial covers the view.
    const RunResult run = RunGame({"--scene", "3", "--size", "320x180", "--dt", "0.02", "--seconds", "9.7",
                                   "--screenshot", "9.6:" + shot, "--prefs", dir / "prefs"},
                                  {"xvfb-run", "-a", "-s", "-screen 0 640x360x24"});
    ASSERT_NE(run.exitCode, 127) << "xvfb-run is missing: tools/install-deps installs it";
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Image image;
    std::string error;
    ASSERT_TRUE(DecodeImageFile(shot, image, error)) << error;
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 180);
    double r = 0, b = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            r += image.Pixel(x, y)[0];
            b += image.Pixel(x, y)[2];
        }
    const double n = static_cast<double>(image.width) * image.height;
    EXPECT_GT(r / n, 60.0) << "a lit corridor, not a black window";
    EXPECT_GT(r, 1.4 * b) << "yellow walls";
}

}  // namespace
}  // namespace nc::e2e
