// The JSON-lines trace that tests and outside checks read; every event carries game time and frame.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <mutex>
#include <string>

namespace nc {

// Each engine has its own trace. Log lines are mirrored into every open trace: the log is the
// process's own, as standard error is.
class Trace {
public:
    Trace();
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Opens the trace on a file, or standard output for "-". Never waits: a FIFO that no process
    // reads is refused.
    bool Open(const std::string& path, std::string& error);
    // Traces into a stream the caller owns (tests).
    void OpenStream(std::ostream* stream);
    void Close();
    bool Enabled() const;
    // Writes {"t": ..., "f": ..., ...event}; does nothing when the trace is closed. Safe from any
    // thread: lines from loader or writer threads carry the time of the main thread's current frame.
    void Emit(const nlohmann::json& event);
    // The frame loop stamps the clock that events carry.
    void SetClock(double time, std::int64_t frame);
    // Why the trace stopped being written (a full disk, a closed pipe); empty while every line
    // went out. The trace writes nothing after its first failure.
    std::string Failure() const;

private:
    void MirrorLog();

    mutable std::mutex mutex_;
    void Write(const std::string& line);

    std::string path_;
    int fd_ = -1;                  // a file of ours, or
    std::ostream* out_ = nullptr;  // standard output or a caller's stream
    std::string failure_;
    int logSink_ = 0;
    std::atomic<double> time_{0.0};
    std::atomic<std::int64_t> frame_{0};
};

}  // namespace nc
