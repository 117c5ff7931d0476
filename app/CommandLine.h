// The game's command line: the options of the QA harness and of players.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nc {

struct Screenshot {
    double time = 0.0;
    std::string file;
};

struct Options {
    bool headless = false;
    bool offscreen = false;
    bool gles = false;
    int width = 1280;
    int height = 720;
    int scene = 0;
    std::optional<double> dt;
    std::optional<double> seconds;
    double loadDelay = 0.0;
    std::optional<long long> frames;
    unsigned long long seed = 1;
    std::string prefsDir;
    std::string lang;
    std::string ads = "fill";
    std::string inputFile;
    std::string recordFile;
    std::string traceFile;
    std::string captureAudioFile;
    std::string contentDir;
    std::vector<std::string> watch;
    std::vector<Screenshot> screenshots;
    bool stats = false;
    bool overlay = false;
    bool help = false;
};

// Every option the parser takes, and whether a value follows it ("-h" is "--help").
struct OptionName {
    std::string_view name;
    bool takesValue = false;
};
const std::vector<OptionName>& CommandLineOptions();

// False with a message naming the option and what is wrong.
bool ParseCommandLine(int argc, char** argv, Options& out, std::string& error);
const char* HelpText();

// The frame time of a run that does not follow the clock (headless, offscreen or --dt), or none.
std::optional<double> FixedFrameTime(const Options& o);

// A warning for each screenshot timed after the run's last frame, where that is known at start
// (--seconds or --frames with a fixed frame time): it would never be taken.
std::vector<std::string> ScreenshotsAfterTheEnd(const Options& o);

}  // namespace nc
