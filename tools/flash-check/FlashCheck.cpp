// The flash check: plays the bedroom's storm and lights-out and a maze stretch with stuttering
// panels and the invisibility coming and going, offscreen and small, saves every frame, and counts
// the flashes in each second. Exits with 1 when any second holds more than three.
//
//   nightcall-flashcheck GAME OUT_DIR [--full-flashing]
//
// By default the game runs with reduced flashing on, as CI checks it; --full-flashing measures the
// game as designed, for the figures.
#include "FlashCount.h"

#include "engine/image/Image.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr double kFrameSeconds = 1.0 / 30.0;
constexpr const char* kSize = "160x90";

struct Stretch {
    const char* name;
    int scene;
    double seconds;
    std::vector<const char*> script;  // input lines
};

// Storms closer together than the level's own (every one to two and a half seconds) and the panels
// stuttering every second or so: the stretches hold more flashes than a player meets in the same time.
const Stretch kStretches[] = {
    {"bedroom",
     2,
     15.0,
     {R"({"t": 0, "set": "LightningFlash.minInterval", "value": 1.0})",
      R"({"t": 0, "set": "LightningFlash.maxInterval", "value": 2.5})",
      R"({"t": 0.5, "set": "SmartPhoneManager.callEnd", "value": true})"}},
    {"maze",
     3,
     13.0,
     {R"({"t": 0, "set": "LightFlicker.burstsPerMinute", "value": 60})",
      R"({"t": 0, "set": "PlayerInvisibleManager.abilityTime", "value": 3})",
      R"({"t": 0.5, "face": "has:LightFlicker"})",
      R"({"t": 5, "set": "PlayerInvisibleManager.isPlayerInvisible", "value": true})"}},
};

int Run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (failed) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Write(const fs::path& file, const std::string& text) {
    std::ofstream out(file);
    out << text;
    return static_cast<bool>(out);
}

// Plays one stretch and returns the most flashes in a second, or a negative number on failure.
double Measure(const std::string& game, const fs::path& folder, const Stretch& stretch, bool reduced) {
    fs::remove_all(folder);
    fs::create_directories(folder / "prefs");
    // High rather than ultra keeps the check quick on two cores with every light and effect it measures.
    const std::string prefs = std::string(R"({"ints": {"quality": 2, "reduceflashing": )") +
                              (reduced ? "1" : "0") + "}, \"floats\": {}}\n";
    std::string script;
    for (const char* line : stretch.script) script += std::string(line) + "\n";
    if (!Write(folder / "prefs" / "prefs.json", prefs) || !Write(folder / "input.jsonl", script)) {
        std::fprintf(stderr, "flash check: cannot write into %s\n", folder.c_str());
        return -1.0;
    }
    const int frames = static_cast<int>(stretch.seconds / kFrameSeconds);
    std::vector<std::string> args = {game,       "--offscreen",
                                     "--size",   kSize,
                                     "--scene",  std::to_string(stretch.scene),
                                     "--dt",     std::to_string(kFrameSeconds),
                                     "--frames", std::to_string(frames),
                                     "--prefs",  (folder / "prefs").string(),
                                     "--input",  (folder / "input.jsonl").string()};
    for (int f = 0; f < frames; ++f) {
        char time[64];
        std::snprintf(time, sizeof time, "%.6f:", f * kFrameSeconds);
        args.push_back("--screenshot");
        args.push_back(time + (folder / (std::to_string(f) + ".png")).string());
    }
    if (const int code = Run(args); code != 0) {
        std::fprintf(stderr, "flash check: %s: the game exited with %d\n", stretch.name, code);
        return -1.0;
    }
    nc::flash::FlashCounter counter;
    for (int f = 0; f < frames; ++f) {
        nc::Image image;
        std::string error;
        const fs::path file = folder / (std::to_string(f) + ".png");
        if (!nc::DecodeImageFile(file, image, error) || image.channels < 3) {
            std::fprintf(stderr, "flash check: %s: %s\n", file.c_str(), error.c_str());
            return -1.0;
        }
        std::vector<float> luminance;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const std::uint8_t* p = image.Pixel(x, y);
                luminance.push_back(nc::flash::RelativeLuminance(p[0], p[1], p[2]));
            }
        counter.Add(f * kFrameSeconds, luminance);
    }
    double from = 0.0;
    const double most = counter.MostFlashesInASecond(&from);
    std::printf(
        "%-8s %s: %zu changes in %.0f s; at most %.1f flashes in one second (from %.2f s); "
        "the largest share of the screen moving together %.0f %%\n",
        stretch.name, reduced ? "reduced flashing" : "full flashing", counter.Changes().size(),
        stretch.seconds, most, from, 100.0 * counter.LargestShare());
    fs::remove_all(folder);
    return most;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4 || (argc == 4 && std::string(argv[3]) != "--full-flashing")) {
        std::fprintf(stderr, "usage: nightcall-flashcheck GAME OUT_DIR [--full-flashing]\n");
        return 2;
    }
    const bool reduced = argc == 3;
    bool over = false;
    for (const Stretch& stretch : kStretches) {
        const double most = Measure(argv[1], fs::path(argv[2]) / stretch.name, stretch, reduced);
        if (most < 0.0) return 2;
        over = over || most > nc::flash::kLimit;
    }
    if (over) std::printf("flash check: more than %.0f flashes in a second\n", nc::flash::kLimit);
    return over ? 1 : 0;
}
