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

// An option of the parser ("-h" is "--help"): the word after it, if it takes one, and what it does,
// with a line break where --help breaks its line.
struct CommandLineOption {
    std::string_view name;
    std::string_view value;  // empty for a switch
    std::string_view help;
};
const std::vector<CommandLineOption>& CommandLineOptions();

// Paragraphs that --help and the manual page share, line breaks as --help shows them.
inline constexpr std::string_view kSummaryText = "Without options the game opens a window on the boot scene.";
inline constexpr std::string_view kContentFolderText =
    "The game reads its content from share/nightcall under the prefix of its program\n"
    "(/usr/share/nightcall for /usr/games/nightcall); a program in its build tree reads the\n"
    "source tree's content/ folder. --content DIR or $NIGHTCALL_CONTENT names another one.";
inline constexpr std::string_view kSavesFolderText =
    "Settings are saved in $XDG_DATA_HOME/nightcall/nightcall/prefs.json (by default\n"
    "~/.local/share/nightcall/nightcall/), beside the cache of navigation meshes;\n"
    "--prefs DIR keeps both in DIR instead.";

// False with a message naming the option and what is wrong.
bool ParseCommandLine(int argc, char** argv, Options& out, std::string& error);
std::string HelpText();

// The frame time of a run that does not follow the clock (headless, offscreen or --dt), or none.
std::optional<double> FixedFrameTime(const Options& o);

// A warning for each screenshot timed after the run's last frame, where that is known at start
// (--seconds or --frames with a fixed frame time): it would never be taken.
std::vector<std::string> ScreenshotsAfterTheEnd(const Options& o);

}  // namespace nc
