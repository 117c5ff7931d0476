// Trace output: one JSON object a line, flushed so a killed run still leaves its record.
#include "engine/core/Trace.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <iostream>

namespace nc {

Trace::Trace() = default;

Trace::~Trace() {
    Close();
}

void Trace::MirrorLog() {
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
            auto file = std::make_unique<std::ofstream>(path, std::ios::trunc);
            if (!*file) {
                error = "cannot open trace file '" + path + "' for writing";
                return false;
            }
            file_ = std::move(file);
            out_ = file_.get();
        }
    }
    MirrorLog();
    return true;
}

void Trace::OpenStream(std::ostream* stream) {
    {
        std::lock_guard lock(mutex_);
        out_ = stream;
    }
    MirrorLog();
}

void Trace::Close() {
    if (logSink_ != 0) Log::RemoveSink(logSink_);
    std::lock_guard lock(mutex_);
    logSink_ = 0;
    out_ = nullptr;
    file_.reset();
}

bool Trace::Enabled() const {
    std::lock_guard lock(mutex_);
    return out_ != nullptr;
}

void Trace::SetClock(double time, std::int64_t frame) {
    time_ = time;
    frame_ = frame;
}

void Trace::Emit(const nlohmann::json& event) {
    std::lock_guard lock(mutex_);
    if (out_ == nullptr) return;
    // Time and frame first, then the event's kind, then its details: easy to read by eye.
    // Microseconds are plenty for a record, and keep sums of frame lengths from printing as 0.9999999999.
    const double t = std::round(time_.load() * 1e6) / 1e6;
    nlohmann::ordered_json line = {{"t", t}, {"f", frame_.load()}};
    if (event.contains("ev")) line["ev"] = event["ev"];
    for (auto& [key, value] : event.items())
        if (key != "ev") line[key] = value;
    *out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out_->flush();
}

}  // namespace nc
