// The game told to end by a signal (the terminal closed, Ctrl-C, a TERM) ends as a quit does and
// keeps the setting changed just before.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <csignal>

namespace nc::e2e {
namespace {

// Two changes of the master volume within a few frames: the second is still waiting for the
// store's writer when the signal comes.
constexpr const char* kChangeTheVolume = R"({"t": 0.5, "key": "space"}
{"t": 2.5, "click": "Canvas/Menu/Main/Options"}
{"t": 2.7, "click": "Canvas/Menu/Options/Audio"}
{"t": 2.9, "slider": "AudioOptions/Page/Master", "value": 0.4}
{"t": 2.95, "slider": "AudioOptions/Page/Master", "value": 0.3}
)";

TEST(QuitSignalRunTest, EachSignalThatEndsTheGameSavesTheLatestSetting) {
    for (const auto& [signal, name] : {std::pair{SIGHUP, "hup"}, {SIGTERM, "term"}, {SIGINT, "int"}}) {
        SCOPED_TRACE(name);
        TempDir dir(std::string("quit-signal-") + name);
        GameProcess game =
            StartGame({"--headless", "--scene", "1", "--input", dir.Write("play.jsonl", kChangeTheVolume),
                       "--prefs", dir / "prefs", "--trace", "-"});
        ASSERT_GT(game.pid, 0);
        // The run has no end of its own: it goes on until the signal, sent once the last change is traced.
        std::string out;
        char buffer[4096];
        bool changed = false;
        for (ssize_t n; !changed && (n = read(game.out, buffer, sizeof buffer)) > 0;) {
            out.append(buffer, static_cast<std::size_t>(n));
            changed = out.find(R"("ev":"prefs","key":"master","value":0.3)") != std::string::npos;
        }
        ASSERT_TRUE(changed) << out;
        kill(game.pid, signal);
        const RunResult result = FinishGame(game, out);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        std::ifstream file(dir / "prefs/prefs.json");
        const nlohmann::json prefs = nlohmann::json::parse(file, nullptr, false);
        ASSERT_TRUE(prefs.is_object()) << "prefs.json is whole";
        EXPECT_EQ(prefs["floats"]["master"], 0.3);
    }
}

}  // namespace
}  // namespace nc::e2e
