// The debug log: lines to standard error and, through sinks, to the trace.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace nc::Log {

enum class Level { Debug, Info, Warning, Error };

using Sink = std::function<void(Level, std::string_view)>;

void Write(Level level, std::string_view message);
inline void Debug(std::string_view m) {
    Write(Level::Debug, m);
}
inline void Info(std::string_view m) {
    Write(Level::Info, m);
}
inline void Warning(std::string_view m) {
    Write(Level::Warning, m);
}
inline void Error(std::string_view m) {
    Write(Level::Error, m);
}

// Sinks see every line; the trace is one. Standard error is written unless silenced (tests).
int AddSink(Sink sink);
void RemoveSink(int id);
void SetStderrEnabled(bool enabled);

}  // namespace nc::Log
