// The built binary playing the intro video in the boot scene offscreen: a sequence of screenshots
// shows the studio mark flicker up out of black, then, once the boot stops the video at 5 s, the
// warning panel standing still in its place.
#include "../e2e/GameRun.h"

#include "engine/image/Image.h"

#include <gtest/gtest.h>

namespace nc::e2e {
namespace {

// Mean brightness (0..255) of the band across the middle, where the mark stands.
double MiddleBrightness(const Image& image) {
    double sum = 0.0;
    int count = 0;
    for (int y = image.height * 3 / 8; y < image.height * 5 / 8; ++y)
        for (int x = 0; x < image.width; ++x, ++count) {
            const std::uint8_t* p = image.Pixel(x, y);
            sum += (p[0] + p[1] + p[2]) / 3.0;
        }
    return sum / count;
}

TEST(IntroVideoRunTest, TheBootSceneShowsTheMarkRiseOutOfBlackThenTheWarning) {
    TempDir dir("intro");
    const double times[] = {0.5, 3.2, 4.5, 6.0, 6.95};
    std::vector<std::string> args = {"--offscreen", "--scene", "0",          "--size",
                                     "320x180",     "--prefs", dir / "prefs"};
    for (double t : times) {
        args.push_back("--screenshot");
        args.push_back(std::to_string(t) + ":" + dir / ("intro-" + std::to_string(t) + ".png"));
    }
    const RunResult run = RunGame(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<Image> shots;
    for (double t : times) {
        Image image;
        std::string error;
        ASSERT_TRUE(DecodeImageFile(dir / ("intro-" + std::to_string(t) + ".png"), image, error)) << error;
        shots.push_back(std::move(image));
    }
    EXPECT_LT(MiddleBrightness(shots[0]), 4.0);   // black before the tube catches
    EXPECT_GT(MiddleBrightness(shots[1]), 15.0);  // the sting: the mark locks on
    EXPECT_GT(MiddleBrightness(shots[2]), 10.0);  // held, humming
    EXPECT_NE(shots[1].pixels, shots[2].pixels);  // moving, not a still
    EXPECT_GT(MiddleBrightness(shots[3]), 10.0);  // the warning's heading and lines
    EXPECT_EQ(shots[3].pixels, shots[4].pixels);  // where the video would have faded, a still page
}

}  // namespace
}  // namespace nc::e2e
