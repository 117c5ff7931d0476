// Parses the command line strictly: an unknown option or a bad value is an error, never ignored.
#include "app/CommandLine.h"

#include "engine/core/FromChars.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

namespace nc {

namespace {

// Accepts a text only if all of it is one number: the conversion must succeed and also stop
// exactly at the end. "12" passes, while "12x" fails because the conversion stops at the x. Don't
// rely on `out` after a false.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = FromChars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// The run loop's slack when it compares game time with a time asked for.
constexpr double kTimeSlack = 1e-9;

// Uses the stream's default format of six significant digits, so 0.5 prints as "0.5" and 1/60 as
// "0.0166667". That suits messages, not values to be parsed again.
std::string Seconds(double seconds) {
    std::ostringstream text;
    text << seconds;
    return text.str();
}

}  // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// A row with a value text makes ParseCommandLine consume the next word, and the order of the rows
// is the order of the help. A new option needs both a row here and a branch in ParseCommandLine:
// without the row it is unknown, and without the branch it is reported as not handled.
const std::vector<CommandLineOption>& CommandLineOptions() {
    // The help and the manual page lay out these texts: a line break in one is where --help breaks
    // the line.
    static const std::vector<CommandLineOption> options = {
        {"--headless", "", "no window, no GL, no audio device; fixed frame time"},
        {"--offscreen", "", "real rendering without a display (fixed frame time)"},
        {"--gles", "", "ask for an OpenGL ES 3.0 context (default OpenGL 3.3 core)"},
        {"--size", "WxH", "window or offscreen size (default 1280x720)"},
        {"--scene", "N", "start in build index N instead of 0"},
        {"--dt", "S", "fixed frame time in seconds (default 1/60 headless)"},
        {"--seconds", "S", "stop after S seconds of game time"},
        {"--frames", "N", "stop after N frames"},
        {"--seed", "N", "seed of the random source (default 1)"},
        {"--load-delay", "S",
         "hold each background load S seconds of game time per object it reads,\n"
         "its progress rising evenly, to watch a loading screen (at most 1)"},
        {"--prefs", "DIR", "folder of the preferences store (default: see Files below)"},
        {"--lang", "CODE", "the system language to report (e.g. de, it)"},
        {"--ads", "MODE", "ad service behaviour: fill (default), nofill, offline, slow"},
        {"--input", "FILE", "scripted input, JSON lines (a file --record wrote replays that session)"},
        {"--record", "FILE",
         "write what the keyboard, mouse, gamepad, touches and window did, with\n"
         "every frame's length, as an input script (window only)"},
        {"--trace", "FILE",
         "JSON-lines trace of what happened (- for standard output; one that\n"
         "cannot be written makes the run exit with 1 at its end)"},
        {"--watch", "Type.field", "trace a field or static at start and at every change (repeatable)"},
        {"--screenshot", "T:FILE",
         "save a PNG at game time T (repeatable; window or offscreen;\n"
         "offscreen with no --seconds or --frames ends after the last one;\n"
         "one that cannot be saved makes the run exit with 1 at its end)"},
        {"--capture-audio", "FILE",
         "write the game's mix to FILE (stereo 32-bit float WAV, 48 kHz) as it\n"
         "renders, the same for the same seed and input (--headless or --offscreen;\n"
         "one that cannot be written makes the run exit with 1 at its end)"},
        {"--stats", "", "print frame-time, draw-call, triangle and memory figures at exit"},
        {"--overlay", "", "show the developer overlay from the start (F3 toggles it)"},
        {"--content", "DIR", "read game content from DIR instead of the installed folder"},
        {"--help", "", "this text"}};
    return options;
}

std::string HelpText() {
    constexpr std::size_t kDescriptionColumn = 24;
    std::string help = "usage: nightcall [options]\n\n" + std::string(kSummaryText) + "\n\n";
    for (const CommandLineOption& option : CommandLineOptions()) {
        std::string left = "  " + std::string(option.name);
        if (!option.value.empty()) left += " " + std::string(option.value);
        // Pads to the description column but leaves at least one space after a long option. "
        // --dt S" is 8 characters and grows to 24; a left part of 24 would grow to 25, pushing its
        // description one column right.
        left.resize(std::max(kDescriptionColumn, left.size() + 1), ' ');
        std::string_view text = option.help;
        for (std::size_t br = text.find('\n'); br != std::string_view::npos; br = text.find('\n')) {
            help += left + std::string(text.substr(0, br)) + "\n";
            // Only the first line of a description shows the option; blanks keep the following
            // lines in the same column.
            left.assign(kDescriptionColumn, ' ');
            text.remove_prefix(br + 1);
        }
        help += left + std::string(text) + "\n";
    }
    help += "\nFiles:\n" + std::string(kContentFolderText) + "\n" + std::string(kSavesFolderText) + "\n";
    help +=
        "\nWhere a behaviour is wired in the scene data (links, event calls, who calls an operation), and\n"
        "the check of every binding: build/tools/wiring/nightcall-wiring --help.\n";
    return help;
}

// Writes into `o` as it goes, so after a false `o` may hold part of the options and must not be
// used. When an option is repeated the last value wins, except for --watch and --screenshot, which
// collect theirs. --help doesn't end the parse: a bad option after it is still an error.
bool ParseCommandLine(int argc, char** argv, Options& o, std::string& error) {
    const std::vector<CommandLineOption>& options = CommandLineOptions();
    for (int i = 1; i < argc; ++i) {
        const std::string opt = std::strcmp(argv[i], "-h") == 0 ? "--help" : argv[i];
        const auto known = std::find_if(options.begin(), options.end(),
                                        [&](const CommandLineOption& option) { return option.name == opt; });
        if (known == options.end()) {
            error = "unknown option '" + opt + "' (see --help)";
            return false;
        }
        // An empty value would quietly mean the default (the real home folder for --prefs).
        std::string v;
        if (!known->value.empty()) {
            // The bounds test has to come first, as it guards the read of the next word. A word
            // that starts with a dash is still taken as the value, so "-" reaches --trace and
            // negative numbers reach the range checks below.
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                error = opt + ": needs a value" + (i + 1 < argc ? ", not an empty one" : "");
                return false;
            }
            // Moves `i` onto the value, so that the loop doesn't read it again as an option.
            v = argv[++i];
        }
        // Returns false each time, so that `return bad(...)` sets the message and ends the parse
        // in one step.
        auto bad = [&](const std::string& value, const char* wanted) {
            error = opt + ": '" + value + "' is not " + wanted;
            return false;
        };
        if (opt == "--headless")
            o.headless = true;
        else if (opt == "--offscreen")
            o.offscreen = true;
        else if (opt == "--gles")
            o.gles = true;
        else if (opt == "--stats")
            o.stats = true;
        else if (opt == "--overlay")
            o.overlay = true;
        else if (opt == "--help")
            o.help = true;
        else if (opt == "--size") {
            // Splits at the first x: "1920x1080" gives 1920 and 1080, while "1920x1080x2" leaves
            // "1080x2" as the height, which ParseNumber refuses.
            const std::size_t x = v.find('x');
            if (x == std::string::npos || !ParseNumber(v.substr(0, x), o.width) ||
                !ParseNumber(v.substr(x + 1), o.height) || o.width < 16 || o.height < 16 || o.width > 16384 ||
                o.height > 16384)
                return bad(v, "a size WxH between 16 and 16384");
        } else if (opt == "--scene") {
            // Only the form of the number is checked here. Whether a scene has this index is known
            // once the catalogue is loaded, so Run in main.cpp checks that.
            if (!ParseNumber(v, o.scene)) return bad(v, "a build index");
        } else if (opt == "--dt") {
            double dt = 0.0;
            // Written as !(dt > 0.0) and not dt <= 0.0 because comparisons with NaN are false:
            // this form refuses NaN, the other would let it through. `o.dt` is set only from a
            // good value, since its mere presence makes FixedFrameTime return a fixed frame time.
            if (!ParseNumber(v, dt) || !(dt > 0.0) || dt > kMaxFrameLength)
                return bad(v, "a frame time in (0, 1] seconds");
            o.dt = dt;
        } else if (opt == "--seconds") {
            double s = 0.0;
            // Infinity passes the lower bound, so it needs its own test. Zero is allowed.
            if (!ParseNumber(v, s) || !(s >= 0.0) || !std::isfinite(s)) return bad(v, "a number of seconds");
            o.seconds = s;
        } else if (opt == "--frames") {
            long long n = 0;
            // Zero is allowed and ends the run before its first frame, as the frame loop tests the
            // limit before each frame.
            if (!ParseNumber(v, n) || n < 0) return bad(v, "a number of frames");
            o.frames = n;
        } else if (opt == "--load-delay") {
            if (!ParseNumber(v, o.loadDelay) || !(o.loadDelay >= 0.0) || o.loadDelay > 1.0)
                return bad(v, "a delay from 0 to 1 seconds");
        } else if (opt == "--seed") {
            if (!ParseNumber(v, o.seed)) return bad(v, "a whole number");
        } else if (opt == "--prefs") {
            o.prefsDir = v;
        } else if (opt == "--lang") {
            o.lang = v;
        } else if (opt == "--ads") {
            o.ads = v;
            // This is where a misspelt mode gets reported: GameModules in main.cpp falls back to
            // Fill without a message when it can't match the name. Keep the two sets of names in
            // step.
            if (o.ads != "fill" && o.ads != "nofill" && o.ads != "offline" && o.ads != "slow")
                return bad(o.ads, "one of fill, nofill, offline, slow");
        } else if (opt == "--input") {
            o.inputFile = v;
        } else if (opt == "--record") {
            o.recordFile = v;
        } else if (opt == "--trace") {
            o.traceFile = v;
        } else if (opt == "--capture-audio") {
            o.captureAudioFile = v;
        } else if (opt == "--content") {
            o.contentDir = v;
        } else if (opt == "--watch") {
            o.watch.push_back(v);
        } else if (opt == "--screenshot") {
            // Splits at the first colon, so the file name may hold more of them:
            // "2.5:shots/a:b.png" is time 2.5 and file "shots/a:b.png". An empty file name is
            // refused.
            const std::size_t colon = v.find(':');
            Screenshot s;
            if (colon == std::string::npos || !ParseNumber(v.substr(0, colon), s.time) ||
                colon + 1 >= v.size())
                return bad(v, "T:FILE (game time, then a PNG file)");
            // A time the game never reaches would keep an offscreen run going for ever.
            if (!std::isfinite(s.time) || s.time < 0.0) {
                error = opt + ": '" + v + "': the time must be a finite number of seconds, at least 0";
                return false;
            }
            s.file = v.substr(colon + 1);
            o.screenshots.push_back(s);
        } else {
            // Reached only when an option has a row in the table but no branch above.
            error = opt + ": in the table of options but not handled";
            return false;
        }
    }
    // The checks on combinations wait until all words are read, so the order of the options makes
    // no difference to them.
    if (o.headless && o.offscreen) {
        error = "--headless and --offscreen exclude each other";
        return false;
    }
    if ((o.headless || o.offscreen) && !o.recordFile.empty()) {
        error = "--record records the window's devices: it needs a window, not --headless or --offscreen";
        return false;
    }
    if (!o.headless && !o.offscreen && !o.captureAudioFile.empty()) {
        error = "--capture-audio renders the mix to a file in place of a device: use --headless or --offscreen";
        return false;
    }
    if (o.headless && !o.screenshots.empty()) {
        error = "--screenshot needs rendering: use --offscreen or a window, not --headless";
        return false;
    }
    return true;
}

// --dt fixes the frame time in a window too. With none, RunFrames uses the measured time of each
// frame, unless it replays a recorded session. Run also uses this result to decide on
// deterministic loads.
std::optional<double> FixedFrameTime(const Options& o) {
    if (!o.headless && !o.offscreen && !o.dt) return std::nullopt;
    return o.dt.value_or(1.0 / 60.0);
}

// Works out the run's last moment of game time and returns a ready message for each screenshot due
// after it. With --dt 0.3 and --seconds 1 the run takes ceil(3.33) = 4 frames and ends at 1.2 s,
// so a screenshot at 1.1 is still taken and one at 1.25 is reported. Without a fixed frame time or
// a limit the end can't be known, and the list is empty.
std::vector<std::string> ScreenshotsAfterTheEnd(const Options& o) {
    const std::optional<double> dt = FixedFrameTime(o);
    if (!dt || (!o.seconds && !o.frames)) return {};
    // Game time is the number of frames times the frame time, and a run with --seconds stops
    // after its first frame at or past that time.
    double frames = o.frames ? static_cast<double>(*o.frames) : HUGE_VAL;
    // The earlier of the two limits wins. Taking off the slack stops a rounding error in the
    // division from adding a frame when the time is a whole number of frames. For --seconds 0 it
    // leaves a tiny negative number, hence the floor at zero.
    if (o.seconds) frames = std::min(frames, std::max(0.0, std::ceil((*o.seconds - kTimeSlack) / *dt)));
    const double end = frames * *dt;
    const std::string ending = ": the run ends at " + Seconds(end) +
                               " s of game time, before this screenshot is due; it will not be taken";
    std::vector<std::string> late;
    // A run of zero frames misses even a screenshot at time 0, because screenshots are taken after
    // a frame.
    for (const Screenshot& s : o.screenshots)
        if (frames == 0.0 || s.time > end + kTimeSlack)
            late.push_back("--screenshot " + Seconds(s.time) + ":" + s.file + ending);
    return late;
}

}  // namespace nc
