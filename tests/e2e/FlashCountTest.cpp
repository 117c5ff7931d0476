// The flash rule on made-up screens: what counts as a change, what is too small, too bright or too
// local, and how the changes in a second make flashes.
#include "FlashCount.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace nc::flash {
namespace {

constexpr int kPixels = 100;
constexpr double kFps = 30.0;

// Plays `seconds` of a screen where the first `share` of the pixels show `lit(t)` and the rest stay black.
FlashCounter Play(double seconds, float share, const std::function<float(double)>& lit) {
    FlashCounter counter;
    for (int f = 0; f < static_cast<int>(seconds * kFps); ++f) {
        const double t = f / kFps;
        std::vector<float> screen(kPixels, 0.0f);
        for (int i = 0; i < static_cast<int>(share * kPixels); ++i)
            screen[static_cast<std::size_t>(i)] = lit(t);
        counter.Add(t, screen);
    }
    return counter;
}

// A square wave between two levels, `hz` full cycles a second.
std::function<float(double)> Blink(float low, float high, double hz) {
    return [=](double t) { return std::fmod(t * hz, 1.0) < 0.5 ? low : high; };
}

TEST(FlashCountTest, CountsPairsOfOpposingChangesOverAQuarterOfTheScreen) {
    const struct {
        const char* what;
        float share;
        std::function<float(double)> lit;
        double flashes;  // the most in one second
    } cases[] = {
        {"a still screen", 1.0f, [](double) { return 0.3f; }, 0.0},
        {"the whole screen blinking five times a second", 1.0f, Blink(0.0f, 0.5f, 5.0), 5.0},
        {"a quarter of it blinking", 0.25f, Blink(0.0f, 0.5f, 5.0), 5.0},
        {"a fifth of it blinking", 0.2f, Blink(0.0f, 0.5f, 5.0), 0.0},
        {"a change under a tenth", 1.0f, Blink(0.2f, 0.29f, 5.0), 0.0},
        {"a change of just a tenth", 1.0f, Blink(0.2f, 0.3f, 5.0), 5.0},
        {"bright states only, both over 0.8", 1.0f, Blink(0.85f, 1.0f, 5.0), 0.0},
        {"twice a second", 1.0f, Blink(0.0f, 0.5f, 2.0), 2.0},
        // Small steps add up: a slow swell and fade is one change each way, half a second apart at most.
        {"a swell over two seconds and a fade over two", 1.0f,
         [](double t) {
             return static_cast<float>(t < 2.0 ? 0.25 * t : std::max(0.0, 0.5 - 0.25 * (t - 2.0)));
         },
         0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FlashCounter counter = Play(4.0, c.share, c.lit);
        EXPECT_DOUBLE_EQ(counter.MostFlashesInASecond(), c.flashes);
    }
}

TEST(FlashCountTest, RelativeLuminanceFollowsTheSrgbCurve) {
    EXPECT_FLOAT_EQ(RelativeLuminance(0, 0, 0), 0.0f);
    EXPECT_NEAR(RelativeLuminance(255, 255, 255), 1.0f, 1e-6f);
    EXPECT_NEAR(RelativeLuminance(128, 128, 128), 0.2158f, 1e-3f);
    EXPECT_NEAR(RelativeLuminance(0, 255, 0), 0.7152f, 1e-6f) << "green weighs most";
}

}  // namespace
}  // namespace nc::flash
