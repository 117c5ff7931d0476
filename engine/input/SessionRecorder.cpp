// The session recorder and the device lines it writes, which input scripts also read.
#include "engine/input/SessionRecorder.h"

#include "engine/core/Codec.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <array>
#include <cstring>
#include <utility>

namespace nc {
namespace {

constexpr std::array<const char*, 3> kMouseNames = {"left", "right", "middle"};
constexpr std::array<const char*, 6> kAxisNames = {"left x",  "left y",       "right x",
                                                   "right y", "left trigger", "right trigger"};
constexpr std::array<const char*, 3> kTouchPhases = {"down", "move", "up"};
static_assert(kMouseNames.size() == static_cast<std::size_t>(MouseButton::Count));
static_assert(kAxisNames.size() == static_cast<std::size_t>(GamepadAxis::Count));

struct WindowName {
    WindowEvent::Kind kind;
    const char* name;
};
constexpr WindowName kWindowNames[] = {
    {WindowEvent::Kind::Resized, "resized"},
    {WindowEvent::Kind::FocusGained, "focus gained"},
    {WindowEvent::Kind::FocusLost, "focus lost"},
    {WindowEvent::Kind::CloseRequested, "close"},
    {WindowEvent::Kind::ToggleFullscreen, "fullscreen"},
};

Json Pair(Vec2 v) {
    return Json::array({v.x, v.y});
}

template <std::size_t N>
int IndexOf(const std::array<const char*, N>& names, const Json& v) {
    if (!v.is_string()) return -1;
    for (std::size_t i = 0; i < N; ++i)
        if (v.get<std::string>() == names[i]) return static_cast<int>(i);
    return -1;
}

template <std::size_t N>
std::string Choices(const std::array<const char*, N>& names) {
    std::string out;
    for (const char* n : names) out += (out.empty() ? "\"" : ", \"") + std::string(n) + "\"";
    return out;
}

// Reads the keys of one device line, failing with the first that is missing or of the wrong kind.
class DeviceLineReader {
public:
    DeviceLineReader(const Json& line, std::string& error) : line_(line), error_(error) {}

    // "key: got <its value> (expected ...)"; the caller places it at the line.
    bool Fail(const std::string& key, std::string_view expected) {
        error_ =
            key + ": " +
            ErrorText(Has(key.c_str()) ? "got " + DescribeValue(line_[key]) : "missing key '" + key + "'",
                      expected);
        return false;
    }
    bool Has(const char* key) const { return line_.contains(key); }
    // A value through its codec, which holds the type's checks and ranges.
    template <class T>
    bool Read(const char* key, T& out, std::string_view expected) {
        std::string why;
        return (Has(key) && Codec<T>::Read(line_[key], out, {}, why)) || Fail(key, expected);
    }
    bool Bool(const char* key, bool& out) { return Read(key, out, "true or false"); }
    bool Number(const char* key, float& out) { return Read(key, out, "a number"); }
    bool Vec(const char* key, Vec2& out) { return Read(key, out, "[x, y]"); }
    template <std::size_t N>
    bool Name(const char* key, const std::array<const char*, N>& names, int& out) {
        out = Has(key) ? IndexOf(names, line_[key]) : -1;
        return out >= 0 || Fail(key, "one of " + Choices(names));
    }
    const Json& operator[](const char* key) const { return line_[key]; }

private:
    const Json& line_;
    std::string& error_;
};

}  // namespace

Json DeviceEventToJson(const DeviceEvent& e) {
    using Kind = DeviceEvent::Kind;
    switch (e.kind) {
        case Kind::Key:
            return {{"key", KeyName(static_cast<Key>(e.code))}, {"down", e.down}};
        case Kind::MouseButton:
            return {{"mouse", kMouseNames[e.code]}, {"down", e.down}};
        case Kind::MouseMove:
            return {{"pointer", Pair(e.position)}, {"delta", Pair(e.delta)}};
        case Kind::Wheel:
            return {{"wheel", Pair(e.delta)}};
        case Kind::TouchDown:
        case Kind::TouchMove:
        case Kind::TouchUp:
            return {{"finger", e.touchId},
                    {"at", Pair(e.position)},
                    {"phase", kTouchPhases[static_cast<int>(e.kind) - static_cast<int>(Kind::TouchDown)]}};
        case Kind::PadButton:
            return {{"pad", GamepadButtonName(static_cast<GamepadButton>(e.code))}, {"down", e.down}};
        case Kind::PadAxis:
            return {{"axis", kAxisNames[e.code]}, {"value", e.value}};
        case Kind::PadLost:
            return {{"release", "gamepad"}};
        case Kind::ReleaseAll:
            return {{"release", "all"}};
        case Kind::Window: {
            const char* name = "";
            for (const WindowName& w : kWindowNames)
                if (w.kind == e.window.kind) name = w.name;
            Json line = {{"window", name}};
            if (e.window.kind == WindowEvent::Kind::Resized)
                line["size"] = Json::array({e.window.width, e.window.height});
            return line;
        }
    }
    return {};
}

bool DeviceEventFromJson(const Json& line, DeviceEvent& e, std::string& error) {
    using Kind = DeviceEvent::Kind;
    DeviceLineReader r(line, error);
    e = {};
    if (r.Has("key")) {
        const auto key = r["key"].is_string() ? KeyFromName(r["key"].get<std::string>()) : std::nullopt;
        if (!key) return r.Fail("key", "a key name, such as \"e\" or \"space\"");
        e = DeviceEvent::KeyChange(*key, false);
        return r.Bool("down", e.down);
    }
    if (r.Has("mouse")) {
        e.kind = Kind::MouseButton;
        return r.Name("mouse", kMouseNames, e.code) && r.Bool("down", e.down);
    }
    if (r.Has("pointer")) {
        e.kind = Kind::MouseMove;
        return r.Vec("pointer", e.position) && r.Vec("delta", e.delta);
    }
    if (r.Has("wheel")) {
        e.kind = Kind::Wheel;
        return r.Vec("wheel", e.delta);
    }
    if (r.Has("finger")) {
        if (!r["finger"].is_number_integer()) return r.Fail("finger", "a whole number");
        int phase = 0;
        if (!r.Name("phase", kTouchPhases, phase) || !r.Vec("at", e.position)) return false;
        e.kind = static_cast<Kind>(static_cast<int>(Kind::TouchDown) + phase);
        e.touchId = r["finger"].get<std::int64_t>();
        return true;
    }
    if (r.Has("pad")) {
        const auto button =
            r["pad"].is_string() ? GamepadButtonFromName(r["pad"].get<std::string>()) : std::nullopt;
        if (!button) return r.Fail("pad", "a gamepad button name, such as \"a\" or \"dpad up\"");
        e = DeviceEvent::PadButton(*button, false);
        return r.Bool("down", e.down);
    }
    if (r.Has("axis")) {
        e.kind = Kind::PadAxis;
        return r.Name("axis", kAxisNames, e.code) && r.Number("value", e.value);
    }
    if (r.Has("release")) {
        if (r["release"] == Json("gamepad"))
            e.kind = Kind::PadLost;
        else if (r["release"] == Json("all"))
            e.kind = Kind::ReleaseAll;
        else
            return r.Fail("release", "\"gamepad\" or \"all\"");
        return true;
    }
    if (r.Has("window")) {
        e.kind = Kind::Window;
        for (const WindowName& w : kWindowNames)
            if (r["window"] == Json(w.name)) e.window.kind = w.kind;
        if (!r["window"].is_string() ||
            (e.window.kind == WindowEvent::Kind::Resized && r["window"] != Json("resized")))
            return r.Fail("window",
                          "\"resized\", \"focus gained\", \"focus lost\", \"close\" or \"fullscreen\"");
        if (e.window.kind != WindowEvent::Kind::Resized) return true;
        Vec2 size{};
        if (!r.Vec("size", size)) return false;
        e.window.width = static_cast<int>(size.x);
        e.window.height = static_cast<int>(size.y);
        return true;
    }
    error =
        ErrorText("no device event", "one of key, mouse, pointer, wheel, finger, pad, axis, release, window");
    return false;
}

std::unique_ptr<SessionRecorder> SessionRecorder::Open(const std::filesystem::path& file,
                                                       std::unique_ptr<InputDevice> device,
                                                       std::string& error) {
    std::ofstream out(file, std::ios::trunc);
    if (!out) {
        error = file.string() + ": cannot write: " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<SessionRecorder>(new SessionRecorder(file, std::move(out), std::move(device)));
}

SessionRecorder::SessionRecorder(std::filesystem::path file, std::ofstream out,
                                 std::unique_ptr<InputDevice> device)
    : file_(std::move(file)), out_(std::move(out)), device_(std::move(device)) {}

void SessionRecorder::Poll(InputFeed& feed, Engine& engine) {
    const Time& clock = engine.Context().time;
    frame_ = clock.frameCount;
    Write({{"f", frame_}, {"dt", clock.frameLength}});
    InputFeed heard = feed.Heard(*this);
    device_->Poll(heard, engine);
    out_.flush();
    if (!out_ && !failed_) {
        failed_ = true;
        Log::Error("--record " + file_.string() + ": cannot write: " + std::strerror(errno));
    }
}

void SessionRecorder::Heard(const DeviceEvent& event) {
    Json line = DeviceEventToJson(event);
    line["f"] = frame_;
    Write(std::move(line));
}

void SessionRecorder::Write(Json line) {
    out_ << line.dump() << '\n';
}

}  // namespace nc
