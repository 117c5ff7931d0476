// Records what the real devices wrote into the input state, frame by frame, as an input script
// that a replay (--input) plays back exactly.
#pragma once

#include "engine/core/Json.h"
#include "engine/input/InputModule.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace nc {

class SchemaReader;
struct JsonPath;

// The line a device write becomes, and back: {"f": 12, "key": "w", "down": true}. The frame key
// "f" is written by the caller.
Json DeviceEventToJson(const DeviceEvent& event);

// A recording's line read back: frame N's length ({"f": N, "dt": S}) or what a device wrote in it.
struct RecordedLine {
    std::int64_t frame = 0;  // 0 when the line gives none
    std::optional<double> frameLength;
    DeviceEvent event;
};
// Reads the line `j` standing at `at`; false with the reader's message.
bool ReadRecordedLine(SchemaReader& reader, const Json& j, const JsonPath& at, RecordedLine& out);
// A device line on its own, without its file; false with a message naming the bad key.
bool DeviceEventFromJson(const Json& line, DeviceEvent& event, std::string& error);

// Wraps the real device: polls it as usual and writes one line for the length of every frame and
// one for every write it makes. Each frame's lines are flushed at once, so a crash loses nothing
// already played.
class SessionRecorder final : public InputDevice, DeviceListener {
public:
    static std::unique_ptr<SessionRecorder> Open(const std::filesystem::path& file,
                                                 std::unique_ptr<InputDevice> device, std::string& error);
    void Poll(InputFeed& feed, Engine& engine) override;
    void Heard(const DeviceEvent& event) override;
    bool Failed() const { return failed_; }  // a write failed (logged once); the run should not pass

private:
    SessionRecorder(std::filesystem::path file, std::ofstream out, std::unique_ptr<InputDevice> device);
    void Write(Json line);

    std::filesystem::path file_;
    std::ofstream out_;
    std::unique_ptr<InputDevice> device_;
    std::int64_t frame_ = 0;
    bool failed_ = false;
};

}  // namespace nc
