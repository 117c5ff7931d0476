// Log lines go to standard error and every sink, in the order written.
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace nc::Log {
namespace {

// Sends each message to standard error and then to the registered sinks, all under one mutex, so
// lines from several threads come out whole and in a single order. One shared state, built on
// first use, holds the sinks, the id counter and the stderr switch.
struct State {
    std::mutex mutex;  // background loads and the prefs writer log from their threads
    std::vector<std::pair<int, Sink>> sinks;
    int nextId = 1;
    bool toStderr = true;
};

State& GetState() {
    static State state;
    return state;
}

const char* LevelName(Level level) {
    switch (level) {
        case Level::Debug:
            return "debug";
        case Level::Info:
            return "info";
        case Level::Warning:
            return "warning";
        case Level::Error:
            return "error";
    }
    return "?";
}

}  // namespace

void Write(Level level, std::string_view message) {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.toStderr) {
        // A string_view need not end in a zero byte, so the length is passed along.
        std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()),
                     message.data());
    }
    // Sinks run with the mutex held: a sink that logs, or adds or removes sinks, would lock it
    // twice.
    for (auto& [id, sink] : s.sinks) sink(level, message);
}

int AddSink(Sink sink) {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    s.sinks.emplace_back(s.nextId, std::move(sink));
    return s.nextId++;
}

void RemoveSink(int id) {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](const auto& entry) { return entry.first == id; });
}

void SetStderrEnabled(bool enabled) {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    s.toStderr = enabled;
}

}  // namespace nc::Log
