// The built binary rendering offscreen: screenshots of the look-development maze on both GL APIs,
// screenshots it cannot take, and the mix recorded in place of a sound device.
#include "../e2e/GameRun.h"

#include "engine/image/Image.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace nc::e2e {
namespace {

// The parameter picks the graphics API: true adds --gles to the command line, false leaves the
// binary on its default.
class OffscreenRunTest : public ::testing::TestWithParam<bool> {};

TEST_P(OffscreenRunTest, MazeScreenshotIsAYellowCorridor) {
    const bool gles = GetParam();
    TempDir dir(gles ? "shot-gles" : "shot-gl");
    const std::string shot = dir / "maze.png";
    // After the fall into the maze (9 s), before the tutorial covers the view.
    std::vector<std::string> args = {"--offscreen", "--scene",   "3",           "--size",
                                     "320x180",     "--seconds", "9.6",         "--screenshot",
                                     "9.5:" + shot, "--prefs",   dir / "prefs", "--stats"};
    if (gles) args.push_back("--gles");
    const RunResult run = RunGame(args);
    // A failed run stops the test here with the binary's own error text, rather than later at a
    // screenshot that was never written.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("draw calls per frame"), std::string::npos) << run.out;
    Image image;
    std::string error;
    ASSERT_TRUE(DecodeImageFile(shot, image, error)) << error;
    // The size must match --size exactly; this also keeps the pixel count below from being zero
    // when the sums are divided by it.
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 180);
    // Walls and carpet fill most of the view: red and green well above blue, and not black.
    double r = 0, g = 0, b = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.Pixel(x, y);
            r += p[0];
            g += p[1];
            b += p[2];
        }
    const double n = static_cast<double>(image.width) * image.height;
    EXPECT_GT(r / n, 60.0);
    // The ratio tests the hue whatever the brightness: with a mean blue of 50, red and green must
    // each pass 70. A grey picture fails, since its channels are equal.
    EXPECT_GT(r / n, 1.4 * b / n);
    EXPECT_GT(g / n, 1.4 * b / n);
}

INSTANTIATE_TEST_SUITE_P(Apis, OffscreenRunTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Gles30" : "Gl33"; });

// Counts matches by restarting one character past the last hit, so overlapping ones count too:
// "aa" is found twice in "aaa".
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(OffscreenScreenshotTest, OneThatCannotBeWrittenIsLoggedOnceWithTheReasonAndFailsTheRun) {
    TempDir dir("shots");
    const std::string missing = dir / "no-such-folder/a.png";
    const std::string written = dir / "b.png";
    const std::string late = dir / "late.png";
    // Three frames make 0.05 s of game time, so the two shots at 0 fall due and the one at 0.1
    // never does. The unwritable path comes before the good one, to show that its failure does not
    // stop the next.
    const RunResult run =
        RunGame({"--offscreen", "--size", "64x64", "--scene", "5", "--frames", "3", "--screenshot",
                 "0:" + missing, "--screenshot", "0:" + written, "--screenshot", "0.1:" + late});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    // The path appears once in the whole error output, so the failed shot is not tried and logged
    // again on the later frames.
    EXPECT_EQ(Count(run.err, missing), 1u) << run.err;
    EXPECT_NE(run.err.find("screenshot " + missing + ": cannot create the file: No such file or directory"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(std::filesystem::exists(written)) << "the run went on";
    EXPECT_NE(
        run.err.find("nightcall: --screenshot 0.1:" + late +
                     ": the run ends at 0.05 s of game time, before this screenshot is due; it will not "
                     "be taken"),
        std::string::npos)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(late));
}

// A FIFO no one reads is refused at once, never waited on, and a device is never removed.
TEST(OffscreenScreenshotTest, OneThatCannotBeWrittenWithoutWaitingIsRefused) {
    TempDir dir("shot-fifo");
    const std::string fifo = dir / "shot.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string full = "/dev/full";
    const RunResult run = RunGame({"--offscreen", "--size", "64x64", "--scene", "5", "--frames", "3",
                                   "--screenshot", "0:" + fifo, "--screenshot", "0:" + full});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(
        run.err.find("screenshot " + fifo + ": cannot create the file: it is a FIFO that no process reads"),
        std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("screenshot " + full + ": cannot write the file: No space left on device"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(std::filesystem::exists(full));
}

// Offscreen runs play on the sound card where there is one; --capture-audio renders the mix to
// the file instead, as headless runs do.
TEST(OffscreenCaptureTest, TheMixIsRecordedInPlaceOfTheDevice) {
    TempDir dir("capture-offscreen");
    const std::string file = dir / "mix.wav";
    const RunResult run = RunGame({"--offscreen", "--size", "320x180", "--scene", "1", "--seconds", "1",
                                   "--prefs", dir / "prefs", "--capture-audio", file});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_GT(bytes.size(), 58u + 47000 * 8) << "a second of stereo floats";
    EXPECT_NE(bytes.find_first_not_of('\0', 58), std::string::npos) << "the menu is heard";
}

}  // namespace
}  // namespace nc::e2e
