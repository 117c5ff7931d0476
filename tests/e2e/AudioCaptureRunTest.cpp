// --capture-audio through the built game, headless: the same seed and input record the same mix,
// byte for byte; a recording that cannot be made or written says so. (Offscreen recording is with
// the render tests.)
#include "GameRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace nc::e2e {
namespace {

std::string Bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The main menu's music and a click on its buttons: three seconds of a mix that is not silence.
const char* kMenu = R"({"t": 1.0, "key": "space"}
{"t": 2.0, "key": "down"}
)";

TEST(AudioCaptureRunTest, TheSameSeedAndInputRecordTheSameMix) {
    TempDir dir("capture-same");
    for (const char* run : {"a.wav", "b.wav"})
        PlayScript(dir, {"--scene", "1", "--seconds", "3", "--seed", "5", "--capture-audio", dir / run}, kMenu);
    const std::string a = Bytes(dir / "a.wav");
    ASSERT_GT(a.size(), 58u + 3 * 48000 * 8 - 1024 * 8) << "three seconds of stereo floats";
    EXPECT_TRUE(a == Bytes(dir / "b.wav"));
    EXPECT_NE(a.find_first_not_of('\0', 58), std::string::npos) << "the menu is heard";
}

TEST(AudioCaptureRunTest, ARecordingThatCannotBeMadeOrWrittenEndsTheRunWithAReason) {
    TempDir dir("capture-bad");
    const struct {
        std::string file;
        int exitCode;
        std::string says;
    } cases[] = {
        {dir / "no-such-folder/mix.wav", 2, "no-such-folder/mix.wav: No such file or directory"},
        {"/dev/full", 1, "--capture-audio /dev/full: No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const RunResult run = RunGame({"--headless", "--scene", "1", "--seconds", "1", "--prefs", dir / "prefs",
                                       "--capture-audio", c.file});
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace nc::e2e
