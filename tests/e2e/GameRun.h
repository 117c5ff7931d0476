// Runs the built game binary with arguments (no shell) and collects its output and trace.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace nc::e2e {

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string Slurp(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

// A started game: its process, the read end of its standard output and where its standard error goes.
struct GameProcess {
    pid_t pid = -1;
    int out = -1;
    std::filesystem::path errFile;
};

// Standard error goes to a file so that neither pipe can fill while the other is drained. A
// launcher (such as xvfb-run and its options) runs the game under it.
inline GameProcess StartGame(const std::vector<std::string>& args,
                             const std::vector<std::string>& launcher = {}) {
    GameProcess game;
    game.errFile = std::filesystem::path(NC_TEST_TMP) / ("stderr-" + std::to_string(getpid()));
    std::filesystem::create_directories(game.errFile.parent_path());
    int outPipe[2];
    if (pipe(outPipe) != 0) return game;
    game.pid = fork();
    if (game.pid == 0) {
        dup2(outPipe[1], STDOUT_FILENO);
        const int errFd = open(game.errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(errFd, STDERR_FILENO);
        close(outPipe[0]);
        // A run without --prefs uses the platform folder: keep it out of the real home.
        setenv("XDG_DATA_HOME", (game.errFile.parent_path() / "xdg-data").c_str(), 1);
        // The device language comes from --lang alone, whatever the machine's locale.
        unsetenv("LANGUAGE");
        setenv("LC_ALL", "C", 1);
        setenv("LANG", "C", 1);
        std::vector<std::string> words = launcher;
        words.push_back(NC_GAME_BINARY);
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(outPipe[1]);
    game.out = outPipe[0];
    return game;
}

// Reads what is left of the game's output, waits for it to end and collects standard error.
inline RunResult FinishGame(GameProcess& game, std::string outSoFar = {}) {
    RunResult result;
    if (game.pid < 0) return result;
    result.out = std::move(outSoFar) + Slurp(game.out);
    close(game.out);
    int status = 0;
    waitpid(game.pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream err(game.errFile);
    result.err.assign(std::istreambuf_iterator<char>(err), {});
    std::filesystem::remove(game.errFile);
    return result;
}

inline RunResult RunGame(const std::vector<std::string>& args,
                         const std::vector<std::string>& launcher = {}) {
    GameProcess game = StartGame(args, launcher);
    return FinishGame(game);
}

inline std::vector<nlohmann::json> TraceLines(const std::string& text) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// Whether an event carries `key` at `value`; events of one kind do not all carry the same keys.
inline bool Has(const nlohmann::json& event, const char* key, const nlohmann::json& value) {
    return event.contains(key) && event[key] == value;
}

inline std::vector<nlohmann::json> Events(const std::vector<nlohmann::json>& trace, const std::string& ev) {
    std::vector<nlohmann::json> found;
    for (const auto& line : trace)
        if (line.value("ev", "") == ev) found.push_back(line);
    return found;
}

// The last value a watch of `key` reported at or before time t; with `obj`, only that object's.
inline nlohmann::json WatchedAt(const std::vector<nlohmann::json>& trace, const std::string& key, double t,
                                const std::string& obj = "") {
    nlohmann::json value;
    for (const auto& e : trace)
        if (e["ev"] == "watch" && e["key"] == key && (obj.empty() || e.value("obj", "") == obj) &&
            e["t"].get<double>() <= t)
            value = e["value"];
    return value;
}

// A throwaway folder for one test's files (prefs, scripts, traces).
class TempDir {
public:
    explicit TempDir(const std::string& name)
        : path_(std::filesystem::path(NC_TEST_TMP) / ("e2e-" + name + "-" + std::to_string(getpid()))) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(path_ / name) << text;
        return (path_ / name).string();
    }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Plays `script` headless with the folder's own store and checks the run was clean: exit 0, no
// error logged, no script line refused. `options` add to what the run does (scene, time, watches).
inline std::vector<nlohmann::json> PlayScript(const TempDir& dir, const std::vector<std::string>& options,
                                              const std::string& script) {
    std::vector<std::string> args{
        "--headless", "--input", dir.Write("play.jsonl", script), "--prefs", dir / "prefs", "--trace", "-"};
    args.insert(args.end(), options.begin(), options.end());
    const RunResult result = RunGame(args);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err.find("[error]"), std::string::npos) << result.err;
    std::vector<nlohmann::json> trace = TraceLines(result.out);
    for (const auto& e : trace) EXPECT_NE(e["ev"], "input-error") << e.dump();
    return trace;
}

}  // namespace nc::e2e
