// The command line: values it refuses with a reason, and screenshots timed after the run's end.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace nc {
namespace {

// Parses ARGS as the words that follow the program's name.
bool Parse(std::vector<std::string> args, Options& options, std::string& error) {
    // The parser gets a full argv, whose first entry is the program's name. This has to come
    // before the pointers are taken, as inserting moves the strings.
    args.insert(args.begin(), "nightcall");
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which is this function's own copy. They stay
    // valid until it returns, and the caller's table is left untouched.
    for (std::string& arg : args) argv.push_back(arg.data());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(CommandLineTest, RefusesValuesThatCouldNeverWorkOrWouldQuietlyMeanTheDefault) {
    const std::string badTime = "': the time must be a finite number of seconds, at least 0";
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--offscreen", "--screenshot", "inf:shot.png"}, "--screenshot: 'inf:shot.png" + badTime},
        {{"--offscreen", "--screenshot", "-inf:shot.png"}, "--screenshot: '-inf:shot.png" + badTime},
        {{"--offscreen", "--screenshot", "nan:shot.png"}, "--screenshot: 'nan:shot.png" + badTime},
        {{"--offscreen", "--screenshot", "-1:shot.png"}, "--screenshot: '-1:shot.png" + badTime},
        {{"--prefs", ""}, "--prefs: needs a value, not an empty one"},
        {{"--lang", ""}, "--lang: needs a value, not an empty one"},
        {{"--content", ""}, "--content: needs a value, not an empty one"},
        {{"--trace", ""}, "--trace: needs a value, not an empty one"},
        {{"--record", ""}, "--record: needs a value, not an empty one"},
        {{"--headless", "--record", "s.jsonl"},
         "--record records the window's devices: it needs a window, not --headless or --offscreen"},
        {{"--offscreen", "--record", "s.jsonl"},
         "--record records the window's devices: it needs a window, not --headless or --offscreen"},
        {{"--capture-audio", "mix.wav"},
         "--capture-audio renders the mix to a file in place of a device: use --headless or --offscreen"},
        {{"--prefs"}, "--prefs: needs a value"},
        {{"--load-delay", "-0.1"}, "--load-delay: '-0.1' is not a delay from 0 to 1 seconds"},
        {{"--load-delay", "2"}, "--load-delay: '2' is not a delay from 0 to 1 seconds"},
        {{"--load-delay", "nan"}, "--load-delay: 'nan' is not a delay from 0 to 1 seconds"},
    };
    for (const auto& c : cases) {
        Options options;
        std::string error;
        EXPECT_FALSE(Parse(c.args, options, error)) << c.args.back();
        EXPECT_EQ(error, c.error);
    }
}

// Every option the parser takes is handled and listed in --help, whether or not a test names it.
TEST(CommandLineTest, EveryOptionOfTheParserIsHandledAndInTheHelp) {
    // A valid value for the options that check theirs; any word does for the others.
    const std::map<std::string_view, std::string> values = {
        {"--size", "320x180"},  {"--scene", "2"}, {"--dt", "0.02"},    {"--seconds", "1"},
        {"--frames", "3"},      {"--seed", "7"},  {"--ads", "nofill"}, {"--screenshot", "1:shot.png"},
        {"--load-delay", "0.1"}};
    // Options that work only in a kind of run, and the run they are tried in.
    const std::map<std::string_view, std::string> runs = {{"--capture-audio", "--headless"}};
    const std::string help = HelpText();
    for (const CommandLineOption& option : CommandLineOptions()) {
        SCOPED_TRACE(std::string(option.name));
        std::vector<std::string> args = {std::string(option.name)};
        if (runs.contains(option.name)) args.insert(args.begin(), runs.at(option.name));
        if (!option.value.empty()) args.push_back(values.contains(option.name) ? values.at(option.name) : "word");
        Options options;
        std::string error;
        EXPECT_TRUE(Parse(args, options, error)) << error;
        EXPECT_NE(help.find("  " + std::string(option.name) + " "), std::string::npos) << "listed in --help";
    }
}

TEST(CommandLineTest, NamesEveryScreenshotTimedAfterTheLastFrame) {
    // A screenshot is late when its time lies beyond the last frame. Sixty frames at the default
    // step end at 1 s, so 1 is still taken and 1.02 is not. With both --seconds 5 and --frames 30
    // the earlier end counts, at 0.5 s. With no frames at all, even time 0 is late. A fixed --dt
    // makes the end known in a window as well.
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> late;  // T:FILE as the warnings name them
    } cases[] = {
        {{"--offscreen", "--seconds", "1", "--screenshot", "1:a.png", "--screenshot", "1.5:b.png"},
         {"1.5:b.png"}},
        {{"--offscreen", "--frames", "60", "--screenshot", "1:a.png", "--screenshot", "1.02:b.png"},
         {"1.02:b.png"}},
        // A one-second run at 0.3 s a frame has its last frame at 1.2 s.
        {{"--offscreen", "--dt", "0.3", "--seconds", "1", "--screenshot", "1.2:a.png", "--screenshot",
          "1.3:b.png"},
         {"1.3:b.png"}},
        {{"--offscreen", "--seconds", "5", "--frames", "30", "--screenshot", "0.5:a.png", "--screenshot",
          "0.6:b.png"},
         {"0.6:b.png"}},
        {{"--offscreen", "--frames", "0", "--screenshot", "0:a.png"}, {"0:a.png"}},
        {{"--dt", "0.1", "--seconds", "1", "--screenshot", "5:a.png"}, {"5:a.png"}},
        // With no end, or frames that follow the clock in a window, the end is not known at start.
        {{"--offscreen", "--screenshot", "100:a.png"}, {}},
        {{"--seconds", "1", "--screenshot", "5:a.png"}, {}},
    };
    for (const auto& c : cases) {
        Options options;
        std::string error;
        // A late screenshot is no parse error: the command line is accepted, and the warnings come
        // from a separate call on the parsed options.
        ASSERT_TRUE(Parse(c.args, options, error)) << error;
        const std::vector<std::string> warnings = ScreenshotsAfterTheEnd(options);
        // Must hold before the loop, which uses one index for both lists. It also covers the cases
        // that expect no warning.
        ASSERT_EQ(warnings.size(), c.late.size()) << c.args[2];
        // Warnings come in the order of the command line. Searching backwards from position 0 can
        // match only at the very start, so this is a prefix test, and the end time that follows is
        // left unchecked.
        for (std::size_t i = 0; i < warnings.size(); ++i)
            EXPECT_EQ(warnings[i].rfind("--screenshot " + c.late[i] + ": the run ends at ", 0), 0u)
                << warnings[i];
    }
}

}  // namespace
}  // namespace nc
