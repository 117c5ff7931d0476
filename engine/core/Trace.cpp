// Trace output: one JSON object a line, written out at once so a killed run still leaves its record.
#include "engine/core/Trace.h"

#include "engine/core/Log.h"
#include "engine/core/PosixFile.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <iostream>
#include <system_error>

#include <unistd.h>

namespace nc {
Trace::Trace() = default;

Trace::~Trace() {
    Close();
}

void Trace::MirrorLog() {
    // Open and OpenStream both come here, and a second sink would write every log line twice.
    if (logSink_ != 0) return;
    logSink_ = Log::AddSink([this](Log::Level, std::string_view message) {
        Emit({{"ev", "log"}, {"msg", std::string(message)}});
    });
}

bool Trace::Open(const std::string& path, std::string& error) {
    {
        std::lock_guard lock(mutex_);
        if (path == "-") {
            out_ = &std::cout;
        } else {
            if (fd_ >= 0) ::close(fd_);
            fd_ = OpenForWriting(path, error);
            if (fd_ < 0) {
                error = "cannot open trace file '" + path + "' for writing: " + error;
                return false;
            }
        }
        path_ = path;
        // Emit drops everything while failure_ is set, so a reopened trace would stay silent
        // without this.
        failure_.clear();
    }
    // Called once the block above has released mutex_, which the sink's Emit locks for itself.
    MirrorLog();
    return true;
}

void Trace::OpenStream(std::ostream* stream) {
    {
        std::lock_guard lock(mutex_);
        out_ = stream;
        path_ = "stream";
        failure_.clear();
    }
    MirrorLog();
}

void Trace::Close() {
    // The sink is removed before mutex_ is taken, as its Emit needs that mutex.
    if (logSink_ != 0) Log::RemoveSink(logSink_);
    std::lock_guard lock(mutex_);
    logSink_ = 0;
    out_ = nullptr;
    // close() can report a write error held back until then. An earlier failure is kept, being the
    // first cause.
    if (fd_ >= 0 && ::close(fd_) != 0 && failure_.empty())
        failure_ = "cannot write trace file '" + path_ + "': " + SystemReason();
    fd_ = -1;
}

std::string Trace::Failure() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

bool Trace::Enabled() const {
    std::lock_guard lock(mutex_);
    // Stays true after a write failure, though Emit then drops events; Failure() tells the two
    // apart.
    return fd_ >= 0 || out_ != nullptr;
}

void Trace::SetClock(double time, std::int64_t frame) {
    time_ = time;
    frame_ = frame;
}

void Trace::Emit(const nlohmann::json& event) {
    std::lock_guard lock(mutex_);
    if ((fd_ < 0 && out_ == nullptr) || !failure_.empty()) return;
    // Time and frame first, then the event's kind, then its details: easy to read by eye.
    // Microseconds are plenty for a record, and keep sums of frame lengths from printing as 0.9999999999.
    const double t = std::round(time_.load() * 1e6) / 1e6;
    // ordered_json keeps the order of insertion, where plain json would sort the keys.
    nlohmann::ordered_json line = {{"t", t}, {"f", frame_.load()}};
    if (event.contains("ev")) line["ev"] = event["ev"];
    for (auto& [key, value] : event.items())
        if (key != "ev") line[key] = value;
    // Bytes that are not valid UTF-8 become U+FFFD, where the default handler would throw.
    // Newlines inside strings are escaped, so an event stays on one line.
    Write(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n');
}

// Runs with mutex_ held by Emit, which keeps lines from several threads whole and guards failure_.
void Trace::Write(const std::string& line) {
    if (fd_ >= 0) {
        if (!WriteAll(fd_, line)) failure_ = "cannot write trace file '" + path_ + "': " + SystemReason();
        return;
    }
    *out_ << line;
    out_->flush();
    if (!*out_)
        failure_ = path_ == "-" ? "cannot write the trace to standard output" : "cannot write the trace";
}

}  // namespace nc
