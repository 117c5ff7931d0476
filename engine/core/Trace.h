// The JSON-lines trace that tests and outside checks read; every event carries game time and frame.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <iosfwd>
#include <string>

namespace nc::Trace {

// Opens the trace on a file, or standard output for "-". Log lines are mirrored into it.
bool Open(const std::string& path, std::string& error);
// Trace into a stream the caller owns (tests).
void OpenStream(std::ostream* stream);
void Close();
bool Enabled();
// Writes {"t": ..., "f": ..., ...event}; does nothing when no trace is open. Safe from any thread:
// lines from loader or writer threads carry the time of the main thread's current frame.
void Emit(nlohmann::json event);
// The frame loop stamps the clock that events carry.
void SetClock(double time, std::int64_t frame);

}  // namespace nc::Trace
