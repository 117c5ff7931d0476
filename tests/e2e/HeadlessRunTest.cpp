// The built binary run headless over the catalogue's scenes: options, trace, scripts and prefs.
#include "GameRun.h"

#include <gtest/gtest.h>

namespace nc::e2e {
namespace {

using nlohmann::json;

TEST(HeadlessRunTest, LoadingSceneForOneSecondTracesItsSceneAndQuit) {
    const RunResult run = RunGame({"--headless", "--scene", "5", "--seconds", "1", "--trace", "-"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto trace = TraceLines(run.out);
    const auto scenes = Events(trace, "scene");
    ASSERT_FALSE(scenes.empty()) << run.out;
    EXPECT_EQ(scenes.front()["index"], 5);
    EXPECT_EQ(scenes.front()["name"], "loading");
    ASSERT_EQ(Events(trace, "quit").size(), 1u);
    EXPECT_NEAR(Events(trace, "quit")[0]["t"].get<double>(), 1.0, 1.0 / 60.0 + 1e-9);
    EXPECT_EQ(Events(trace, "quit")[0]["f"], 60);
}

TEST(HeadlessRunTest, EveryBuildIndexLoads) {
    const char* names[] = {"boot", "mainmenu", "bedroom", "backroom", "end", "loading"};
    for (int index = 0; index < 6; ++index) {
        const RunResult run =
            RunGame({"--headless", "--scene", std::to_string(index), "--frames", "3", "--trace", "-"});
        ASSERT_EQ(run.exitCode, 0) << "scene " << index << ": " << run.err;
        const auto scenes = Events(TraceLines(run.out), "scene");
        ASSERT_FALSE(scenes.empty()) << "scene " << index;
        EXPECT_EQ(scenes.front()["index"], index);
        EXPECT_EQ(scenes.front()["name"], names[index]);
    }
}

TEST(HeadlessRunTest, ScriptedInputFiresInOrderAndNamesWhatIsMissing) {
    TempDir dir("script");
    const std::string script = dir.Write("play.jsonl",
                                         "{\"t\": 0.2, \"key\": \"e\"}\n"
                                         "{\"t\": 0.3, \"goto\": \"tag:phone\"}\n"
                                         "{\"t\": 0.4, \"click\": \"Canvas/Main/PlayButton\"}\n"
                                         "{\"t\": 0.5, \"quit\": true}\n");
    const RunResult run =
        RunGame({"--headless", "--scene", "1", "--seconds", "5", "--input", script, "--trace", "-"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto trace = TraceLines(run.out);
    const auto errors = Events(trace, "input-error");
    ASSERT_EQ(errors.size(), 2u) << run.out;
    EXPECT_EQ(errors[0]["line"], 2);
    EXPECT_EQ(errors[1]["line"], 3);
    EXPECT_LE(errors[0]["t"].get<double>(), errors[1]["t"].get<double>());
    const auto quits = Events(trace, "quit");
    ASSERT_EQ(quits.size(), 1u);
    EXPECT_NEAR(quits[0]["t"].get<double>(), 0.5, 1.0 / 60.0 + 1e-9) << "the quit line ends the run early";
}

TEST(HeadlessRunTest, SameSeedAndInputGiveTheSameTrace) {
    TempDir dir("determinism");
    const std::string script = dir.Write(
        "play.jsonl", "{\"t\": 0.1, \"key\": \"w\", \"hold\": 0.5}\n{\"t\": 0.2, \"teleport\": [1, 0, 1]}\n");
    const std::vector<std::string> args = {"--headless",  "--scene", "3",       "--seconds", "2",
                                           "--seed",      "9",       "--input", script,      "--prefs",
                                           dir / "prefs", "--trace", "-"};
    const RunResult first = RunGame(args);
    const RunResult second = RunGame(args);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, second.out);
}

TEST(HeadlessRunTest, DamagedPrefsGiveOneWarningABadCopyAndDefaults) {
    TempDir dir("prefs");
    std::filesystem::create_directories(dir / "prefs");
    dir.Write("prefs/prefs.json", "{\"lang\": {\"int\": 3}, \"mas");
    const RunResult run = RunGame({"--headless", "--scene", "5", "--frames", "2", "--prefs", dir / "prefs"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::size_t warnings = 0;
    for (std::size_t at = run.err.find("[warning]"); at != std::string::npos;
         at = run.err.find("[warning]", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u) << run.err;
    EXPECT_NE(run.err.find("prefs.json.bad"), std::string::npos) << run.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "prefs/prefs.json.bad"));
}

TEST(HeadlessRunTest, BadOptionsAreRefusedWithAReason) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--scene"}, "--scene: needs a value"},
        {{"--scene", "two"}, "--scene: 'two' is not a build index"},
        {{"--size", "10x"}, "--size: '10x' is not a size WxH"},
        {{"--ads", "maybe"}, "--ads: 'maybe' is not one of fill, nofill, offline, slow"},
        {{"--headless", "--screenshot", "1:x.png"}, "--screenshot needs rendering"},
        {{"--headless", "--watch", "Nothing.here"}, "--watch 'Nothing.here'"},
        {{"--headless", "--scene", "9"}, "no scene has build index 9"},
        {{"--headless", "--lang", "english"}, "--lang: 'english' is not a two-letter language code"},
    };
    for (const auto& c : cases) {
        const RunResult run = RunGame(c.args);
        EXPECT_NE(run.exitCode, 0) << c.args[0];
        EXPECT_NE(run.err.find(c.message), std::string::npos)
            << "got: " << run.err << "\nwanted: " << c.message;
    }
}

TEST(HeadlessRunTest, HelpListsEveryOption) {
    const RunResult run = RunGame({"--help"});
    ASSERT_EQ(run.exitCode, 0);
    for (const char* option :
         {"--headless", "--offscreen", "--gles", "--size", "--scene", "--dt", "--seconds", "--frames",
          "--seed", "--prefs", "--lang", "--ads", "--input", "--trace", "--watch", "--screenshot", "--stats"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace nc::e2e
