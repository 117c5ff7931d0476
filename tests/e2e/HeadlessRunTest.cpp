// The built binary run headless over the catalogue's scenes: options, trace, scripts and prefs.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace nc::e2e {
namespace {

using nlohmann::json;

// Runs scene 5 for one simulated second and reads the run back from the trace on standard output.
// The quit must fall on frame 60 exactly, since 60 steps of 1/60 s make up the second, while its
// time may differ from 1.0 by one frame plus rounding.
TEST(HeadlessRunTest, LoadingSceneForOneSecondTracesItsSceneAndQuit) {
    const RunResult run = RunGame({"--headless", "--scene", "5", "--seconds", "1", "--trace", "-"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto trace = TraceLines(run.out);
    const auto scenes = Events(trace, "scene");
    // An ASSERT rather than an EXPECT, because front() on an empty vector is undefined behaviour;
    // the test has to stop here if no scene was traced.
    ASSERT_FALSE(scenes.empty()) << run.out;
    EXPECT_EQ(scenes.front()["index"], 5);
    EXPECT_EQ(scenes.front()["name"], "loading");
    ASSERT_EQ(Events(trace, "quit").size(), 1u);
    EXPECT_NEAR(Events(trace, "quit")[0]["t"].get<double>(), 1.0, 1.0 / 60.0 + 1e-9);
    EXPECT_EQ(Events(trace, "quit")[0]["f"], 60);
}

// The position in names is the build index, so the order of the array matters. The loop bound is
// written out separately, so a new scene needs a new name and a higher bound;
// BadOptionsAreRefusedWithAReason also expects index 6 to be refused.
TEST(HeadlessRunTest, EveryBuildIndexLoads) {
    const char* names[] = {"boot", "mainmenu", "bedroom", "backroom", "end", "loading"};
    for (int index = 0; index < 6; ++index) {
        const RunResult run =
            RunGame({"--headless", "--scene", std::to_string(index), "--frames", "3", "--trace", "-"});
        // This ends the whole test at the first scene that fails to run, so the later indices are
        // not tried; the message names the scene that failed.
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
                                         "{\"t\": 0.4, \"click\": \"Canvas/Main/NoSuchButton\"}\n"
                                         "{\"scene\": 99, \"t\": 0.1, \"key\": \"e\"}\n"
                                         "{\"t\": 0.5, \"quit\": true}\n");
    const RunResult run =
        RunGame({"--headless", "--scene", "1", "--seconds", "5", "--input", script, "--trace", "-"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto trace = TraceLines(run.out);
    const auto errors = Events(trace, "input-error");
    ASSERT_EQ(errors.size(), 3u) << run.out;
    EXPECT_EQ(errors[0]["line"], 2);
    EXPECT_EQ(errors[1]["line"], 3);
    EXPECT_LE(errors[0]["t"].get<double>(), errors[1]["t"].get<double>());
    EXPECT_EQ(errors[2]["line"], 4);
    EXPECT_EQ(errors[2]["msg"], "no scene has build index 99")
        << "not in the catalogue: skipped, not awaited";
    const auto quits = Events(trace, "quit");
    ASSERT_EQ(quits.size(), 1u);
    EXPECT_NEAR(quits[0]["t"].get<double>(), 0.5, 1.0 / 60.0 + 1e-9) << "the quit line ends the run early";
}

TEST(HeadlessRunTest, SameSeedAndInputGiveTheSameTrace) {
    TempDir dir("determinism");
    // The key goes down at 0.1 s and is held for 0.5 s, so the teleport at 0.2 s lands in the
    // middle of the movement and both have to repeat exactly.
    const std::string script = dir.Write(
        "play.jsonl", "{\"t\": 0.1, \"key\": \"w\", \"hold\": 0.5}\n{\"t\": 0.2, \"teleport\": [1, 0, 1]}\n");
    // Each run starts from a fresh store, as the same state is part of the same input.
    auto run = [&](const std::string& prefs) {
        // Only the prefs folder differs between the two calls. The outputs are compared as whole
        // strings, so a trace line that carried the folder's path, a wall-clock time or an address
        // would break the match.
        return RunGame({"--headless", "--scene", "3", "--seconds", "2", "--seed", "9", "--input", script,
                        "--prefs", dir / prefs, "--trace", "-"});
    };
    const RunResult first = run("prefs1");
    const RunResult second = run("prefs2");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, second.out);
}

TEST(HeadlessRunTest, DamagedPrefsGiveOneWarningABadCopyAndDefaults) {
    TempDir dir("prefs");
    std::filesystem::create_directories(dir / "prefs");
    // The JSON stops in the middle of its second key. The entry before it is well formed, but the
    // document as a whole does not parse.
    dir.Write("prefs/prefs.json", "{\"lang\": {\"int\": 3}, \"mas");
    // No trace is asked for: the checks below read only the error output and the prefs folder.
    const RunResult run = RunGame({"--headless", "--scene", "5", "--frames", "2", "--prefs", dir / "prefs"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::size_t warnings = 0;
    // Each search starts one character past the last hit, otherwise it would find the same text
    // for ever. With one warning at position 0, the next search starts at 1, returns npos and
    // leaves the count at 1.
    for (std::size_t at = run.err.find("[warning]"); at != std::string::npos;
         at = run.err.find("[warning]", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u) << run.err;
    EXPECT_NE(run.err.find("prefs.json.bad"), std::string::npos) << run.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "prefs/prefs.json.bad"));
}

TEST(HeadlessRunTest, BadOptionsAreRefusedWithAReason) {
    TempDir dir("options");
    // Three kinds of bad content folder are prepared: a path that does not exist, a folder without
    // a catalogue, and a plain file where a folder is expected. Each has its own message in the
    // table.
    const std::string noFolder = dir / "no-such-folder";
    const std::string emptyFolder = dir / "empty";
    std::filesystem::create_directories(emptyFolder);
    const std::string aFile = dir.Write("a-file", "");
    // Each row holds the arguments, a piece of the expected error text and the exit code. Refused
    // option values end with 2, while a content folder that cannot be used ends with 1. Rows for
    // paths build their message at run time, as the temporary folder's name is part of it.
    const struct {
        std::vector<std::string> args;
        std::string message;
        int exitCode;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'", 2},
        {{"--scene"}, "--scene: needs a value", 2},
        {{"--scene", "two"}, "--scene: 'two' is not a build index", 2},
        {{"--size", "10x"}, "--size: '10x' is not a size WxH", 2},
        {{"--ads", "maybe"}, "--ads: 'maybe' is not one of fill, nofill, offline, slow", 2},
        {{"--headless", "--screenshot", "1:x.png"}, "--screenshot needs rendering", 2},
        {{"--headless", "--watch", "Nothing.here"}, "--watch 'Nothing.here'", 2},
        {{"--headless", "--scene", "9"}, "nightcall: --scene: no scene has build index 9", 2},
        {{"--headless", "--scene", "6"}, "nightcall: --scene: no scene has build index 6", 2},
        {{"--headless", "--scene", "-1"}, "nightcall: --scene: no scene has build index -1", 2},
        {{"--headless", "--lang", "english"}, "--lang: 'english' is not a two-letter language code", 2},
        {{"--headless", "--lang", ""}, "nightcall: --lang: needs a value, not an empty one", 2},
        {{"--headless", "--prefs", ""}, "nightcall: --prefs: needs a value, not an empty one", 2},
        {{"--offscreen", "--screenshot", "inf:x.png"},
         "nightcall: --screenshot: 'inf:x.png': the time must be a finite number of seconds, at least 0",
         2},
        {{"--offscreen", "--screenshot", "nan:x.png"},
         "nightcall: --screenshot: 'nan:x.png': the time must",
         2},
        {{"--headless", "--content", noFolder},
         "nightcall: content folder " + noFolder + " does not exist",
         1},
        {{"--headless", "--content", aFile}, "nightcall: content folder " + aFile + " is not a folder", 1},
        {{"--headless", "--content", emptyFolder},
         "nightcall: content folder " + emptyFolder + ": scenes/catalogue.json: cannot open file",
         1},
    };
    // The checks are EXPECTs, so one wrong row does not hide the others. The message is searched
    // for as a substring, which lets a row give only the part that matters.
    for (const auto& c : cases) {
        const RunResult run = RunGame(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.back();
        EXPECT_NE(run.err.find(c.message), std::string::npos)
            << "got: " << run.err << "\nwanted: " << c.message;
    }
}

// What the help lists is checked against the parser's table in CommandLineTest; here, that the
// binary prints it and runs nothing.
TEST(HeadlessRunTest, HelpPrintsTheUsageAndRunsNothing) {
    for (const char* option : {"--help", "-h"}) {
        const RunResult run = RunGame({option});
        EXPECT_EQ(run.exitCode, 0) << option;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // "starts with" test: 0 if the usage line comes first, npos if anything is printed before
        // it.
        EXPECT_EQ(run.out.rfind("usage: nightcall [options]\n", 0), 0u) << option << ": " << run.out;
    }
}

// A window's first frame can be a few microseconds long: the mix then has a frame or two to render
// under the bedroom's reverb, which once wrote past the mixer's buffers and crashed the game.
TEST(HeadlessRunTest, UnevenFrameLengthsUnderReverbPlayOn) {
    TempDir dir("uneven-frames");
    // The first frame lasts 25, 60 or 200 microseconds and is followed by two of 0.24 s. The
    // values are kept as text so that they reach the script exactly as written here.
    for (const char* first : {"2.5e-05", "6e-05", "0.0002"}) {
        const std::string frames = dir.Write("frames.jsonl", std::string("{\"f\": 1, \"dt\": ") + first +
                                                                 "}\n{\"f\": 2, \"dt\": 0.24}\n"
                                                                 "{\"f\": 3, \"dt\": 0.24}\n");
        // Neither --seconds nor --frames is given and the script has no quit line, so the run has
        // to end by itself with exit code 0.
        const RunResult run = RunGame({"--headless", "--scene", "2", "--input", frames});
        EXPECT_EQ(run.exitCode, 0) << "first frame " << first << " s: " << run.err;
    }
}

// A trace the run cannot write ends the run as a failed screenshot does: the reason said once,
// exit 1. One it could only wait for (a FIFO no one reads) is refused before the run starts.
TEST(HeadlessRunTest, ATraceThatCannotBeWrittenFailsTheRunWithItsReason) {
    TempDir dir("trace-fail");
    const std::string fifo = dir / "trace.fifo";
    // The FIFO has to exist before the run starts, or its row would test an ordinary new file
    // instead.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The exit code depends on when the failure shows. /dev/full opens normally and fails only
    // when written to, so the run ends with 1; the other two fail at opening, which counts as a
    // bad option and ends with 2.
    const struct {
        std::string file;
        int exitCode;
        std::string message;
    } cases[] = {
        {"/dev/full", 1, "nightcall: cannot write trace file '/dev/full': No space left on device"},
        {fifo, 2,
         "nightcall: cannot open trace file '" + fifo + "' for writing: it is a FIFO that no process reads"},
        {dir / "no-such-folder/trace.jsonl", 2, "for writing: No such file or directory"},
    };
    for (const auto& c : cases) {
        const RunResult run = RunGame({"--headless", "--scene", "5", "--frames", "3", "--trace", c.file});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.file << ": " << run.err;
        const std::size_t said = run.err.find(c.message);
        EXPECT_NE(said, std::string::npos) << run.err;
        // The search resumes after the matched message, because the first two messages contain
        // "trace file" themselves. If the message was not found, npos plus its length wraps round
        // to a small offset, which is still a valid start; the check above has failed by then.
        EXPECT_EQ(run.err.find("trace file", said + c.message.size()), std::string::npos)
            << "said once: " << run.err;
    }
}

}  // namespace
}  // namespace nc::e2e
