// Trace output: one JSON object a line, flushed so a killed run still leaves its record.
#include "engine/core/Trace.h"

#include "engine/core/Log.h"

#include <atomic>
#include <cmath>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>

namespace nc::Trace {
namespace {

struct State {
    std::mutex mutex;
    std::unique_ptr<std::ofstream> file;
    std::ostream* out = nullptr;
    int logSink = 0;
    std::atomic<double> time{0.0};
    std::atomic<std::int64_t> frame{0};
};

State& GetState() {
    static State state;
    return state;
}

void MirrorLog() {
    State& s = GetState();
    if (s.logSink != 0) return;
    s.logSink = Log::AddSink([](Log::Level, std::string_view message) {
        Emit({{"ev", "log"}, {"msg", std::string(message)}});
    });
}

}  // namespace

bool Open(const std::string& path, std::string& error) {
    State& s = GetState();
    {
        std::lock_guard lock(s.mutex);
        if (path == "-") {
            s.out = &std::cout;
        } else {
            auto file = std::make_unique<std::ofstream>(path, std::ios::trunc);
            if (!*file) {
                error = "cannot open trace file '" + path + "' for writing";
                return false;
            }
            s.file = std::move(file);
            s.out = s.file.get();
        }
    }
    MirrorLog();
    return true;
}

void OpenStream(std::ostream* stream) {
    State& s = GetState();
    {
        std::lock_guard lock(s.mutex);
        s.out = stream;
    }
    MirrorLog();
}

void Close() {
    State& s = GetState();
    if (s.logSink != 0) Log::RemoveSink(s.logSink);
    std::lock_guard lock(s.mutex);
    s.logSink = 0;
    s.out = nullptr;
    s.file.reset();
}

bool Enabled() {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    return s.out != nullptr;
}

void SetClock(double time, std::int64_t frame) {
    State& s = GetState();
    s.time = time;
    s.frame = frame;
}

void Emit(nlohmann::json event) {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.out == nullptr) return;
    // Time and frame first, then the event's kind, then its details: easy to read by eye.
    // Microseconds are plenty for a record, and keep sums of frame lengths from printing as 0.9999999999.
    const double t = std::round(s.time.load() * 1e6) / 1e6;
    nlohmann::ordered_json line = {{"t", t}, {"f", s.frame.load()}};
    if (event.contains("ev")) line["ev"] = event["ev"];
    for (auto& [key, value] : event.items())
        if (key != "ev") line[key] = value;
    *s.out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    s.out->flush();
}

}  // namespace nc::Trace
