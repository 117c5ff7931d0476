// The boot scene's intro video run headless: no drawing, yet the same clock and the same trace.
#include "GameRun.h"

#include <gtest/gtest.h>

namespace nc::e2e {
namespace {

TEST(IntroVideoTraceTest, PlaysOnGameTimeUntilTheBootStopsItAtFiveSecondsAndTracesTheSameEachRun) {
    TempDir dir("intro-trace");
    const std::vector<std::string> args = {"--headless", "--scene",     "0",       "--seconds", "8",
                                           "--prefs",    dir / "prefs", "--trace", "-"};
    const RunResult first = RunGame(args);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const auto video = Events(TraceLines(first.out), "video");
    ASSERT_GE(video.size(), 3u) << first.out;
    EXPECT_EQ(video[0]["op"], "prepared");
    EXPECT_EQ(video[1]["op"], "play");
    EXPECT_EQ(video[2]["op"], "stop") << "the 7 s intro never reaches its end";
    EXPECT_EQ(video[2]["clip"], "video/intro.webm");
    const double shown = video[2]["t"].get<double>() - video[1]["t"].get<double>();
    EXPECT_NEAR(shown, 5.0, 1e-6);
    EXPECT_EQ(first.out, RunGame(args).out);
}

}  // namespace
}  // namespace nc::e2e
