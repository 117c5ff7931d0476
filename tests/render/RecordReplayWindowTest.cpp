// A session played in a real window under Xvfb with real X input, recorded with --record, then
// replayed headless with the same seed: the two traces are the same, line for line.
#include "../e2e/GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace nc::e2e {
namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(RecordReplayWindowTest, AWindowSessionReplaysHeadlessToTheSameTrace) {
    TempDir dir("record-window");
    const std::string recording = dir / "session.jsonl";
    const std::vector<std::string> game = {"--scene", "2", "--size", "320x180",
                                           "--seed",  "7", "--ads",  "nofill"};
    // A fixed frame length: a window run on the clock with no audio device crashes in the OpenAL
    // loopback mix, with or without recording. Uneven frame lengths are replayed in InputRecordTest.
    std::vector<std::string> play = game;
    play.insert(play.end(), {"--dt", "0.02", "--seconds", "100000", "--prefs", dir / "prefs-window",
                             "--record", recording, "--trace", dir / "window.jsonl"});
    const RunResult played = RunGame(play, {"xvfb-run", "-a", "-s", "-screen 0 640x360x24",
                                            NC_SOURCE_DIR "/tests/render/drive-window.sh"});
    ASSERT_NE(played.exitCode, 127) << "xvfb-run or xdotool is missing: tools/install-deps installs them";
    ASSERT_EQ(played.exitCode, 0) << played.err;

    const std::string recorded = ReadFile(recording);
    for (const char* line : {R"("key":"w")", R"("key":"e")", R"("key":"escape")", R"("key":"f3")",
                             R"("mouse":"left")", R"("pointer":)"})
        EXPECT_NE(recorded.find(line), std::string::npos) << "the X input reached the game: " << line;

    std::vector<std::string> replay = game;
    replay.insert(replay.end(),
                  {"--headless", "--prefs", dir / "prefs-replay", "--input", recording, "--trace", "-"});
    const RunResult replayed = RunGame(replay);
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;

    // Before the first frame only the platform speaks (the GL driver, the audio device, vsync),
    // and a window has more of it to say than a headless run; from the scene on, everything counts.
    const auto framesOnward = [](const std::string& text) {
        std::vector<nlohmann::json> lines = TraceLines(text);
        std::erase_if(lines, [](const nlohmann::json& e) { return e["ev"] == "log" && e["f"] == 0; });
        return lines;
    };
    const std::vector<nlohmann::json> window = framesOnward(ReadFile(dir / "window.jsonl"));
    const std::vector<nlohmann::json> headless = framesOnward(replayed.out);
    const auto has = [&](const nlohmann::json& wanted) {
        return std::ranges::any_of(window, [&](const nlohmann::json& e) {
            return std::ranges::all_of(wanted.items(), [&](const auto& kv) {
                return e.value(kv.key(), nlohmann::json()) == kv.value();
            });
        });
    };
    EXPECT_TRUE(has({{"ev", "active"}, {"obj", "PauseMenu/Menu"}, {"on", true}}))
        << "Escape opened the pause menu";
    EXPECT_TRUE(has({{"ev", "log"}, {"msg", "developer overlay on"}})) << "F3 showed the overlay";
    const std::size_t n = std::min(window.size(), headless.size());
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(headless[i], window[i]) << "trace line " << i + 1;
    EXPECT_EQ(headless.size(), window.size());
}

}  // namespace
}  // namespace nc::e2e
