// The session recorder and the device lines it writes, which input scripts also read.
#include "engine/input/SessionRecorder.h"

#include "engine/core/Codec.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Schema.h"
#include "engine/core/Time.h"
#include "engine/input/InputCodecs.h"

#include <algorithm>
#include <array>
#include <optional>
#include <cstring>
#include <utility>

namespace nc {
namespace {

// Indexed by GamepadAxis value when writing and read back as that same index, so the order must
// follow the enum. The assertion below catches a wrong count but not a swapped pair.
constexpr std::array<const char*, 6> kAxisNames = {"left x",  "left y",       "right x",
                                                   "right y", "left trigger", "right trigger"};
// The position is the distance from Kind::TouchDown: "down" 0, "move" 1, "up" 2. Both directions
// of the conversion do this arithmetic, so these names and the three touch kinds must stay in the
// same order.
constexpr std::array<const char*, 3> kTouchPhases = {"down", "move", "up"};
static_assert(kAxisNames.size() == static_cast<std::size_t>(GamepadAxis::Count));

struct WindowName {
    WindowEvent::Kind kind;
    const char* name;
};
// EventOf picks a row here with an index found in kWindowEventNames, so the two lists must agree
// row by row. "resized" has to stay first, because Validate takes index 0 to mean that a size is
// required.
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

// EventOf turns index 0 into PadLost and the other into ReleaseAll, so swapping the names changes
// what a script releases.
constexpr std::array<const char*, 2> kReleaseNames = {"gamepad", "all"};
constexpr std::array<const char*, 5> kWindowEventNames = {"resized", "focus gained", "focus lost", "close",
                                                          "fullscreen"};
// Compares the lengths only; the order of the two lists has to be kept by hand.
static_assert(std::size(kWindowNames) == kWindowEventNames.size());

// One of a list of names, read as its index.
template <const auto& Names>
struct Named {
    int index = 0;
};

}  // namespace

// A specialization of Codec must stand in a namespace that encloses the template, so the unnamed
// namespace closes before it and reopens after it.
template <const auto& Names>
struct Codec<Named<Names>> {
    static bool Read(const Json& j, Named<Names>& v, const ParseContext&, std::string& e) {
        return ReadNamedValue(j, Names.data(), static_cast<int>(Names.size()), v.index, e);
    }
};

namespace {

// A recording's line: the frame it belongs to, then either that frame's length or one device write,
// named by its first key, with the keys that write takes.
struct DeviceLine {
    // Every field is optional so that one record can hold any of the forms; which keys belong
    // together is settled by Validate, not by the field types.
    NC_RECORD(DeviceLine)
    NC_FIELD(std::optional<std::int64_t>, f);
    NC_FIELD(std::optional<double>, dt);
    NC_FIELD(std::optional<Key>, key);
    NC_FIELD(std::optional<MouseButton>, mouse);
    NC_FIELD(std::optional<Vec2>, pointer);
    NC_FIELD(std::optional<Vec2>, wheel);
    NC_FIELD(std::optional<std::int64_t>, finger);
    NC_FIELD(std::optional<GamepadButton>, pad);
    NC_FIELD(std::optional<Named<kAxisNames>>, axis);
    NC_FIELD(std::optional<Named<kReleaseNames>>, release);
    NC_FIELD(std::optional<Named<kWindowEventNames>>, window);
    NC_FIELD(std::optional<bool>, down);
    NC_FIELD(std::optional<Vec2>, delta);
    NC_FIELD(std::optional<Vec2>, at);
    NC_FIELD(std::optional<Named<kTouchPhases>>, phase);
    NC_FIELD(std::optional<float>, value);
    NC_FIELD(std::optional<Vec2>, size);
    bool Validate(SchemaReader& reader, const JsonPath& where) const;
};

struct LineForm {
    const char* kind;                // the key that names the line
    const char* what;                // how a message calls it
    std::vector<const char*> takes;  // the keys it needs besides "f"
};
// The first row whose key is present decides the form. A line with both "dt" and "key" is
// therefore a frame length, and "key" is then refused as unknown.
const LineForm kLineForms[] = {
    {"dt", "frame length", {}},        {"key", "key", {"down"}},    {"mouse", "mouse", {"down"}},
    {"pointer", "pointer", {"delta"}}, {"wheel", "wheel", {}},      {"finger", "finger", {"at", "phase"}},
    {"pad", "pad", {"down"}},          {"axis", "axis", {"value"}}, {"release", "release", {}},
    {"window", "window", {}},  // and "size" when resized
};

// The line has its form's keys and no other.
bool DeviceLine::Validate(SchemaReader& reader, const JsonPath& where) const {
    // A line may leave out "f". When given it starts at 1, which keeps 0 free to mean "no frame"
    // in RecordedLine.
    if (f && !reader.Expect(*f >= 1, where / "f", "a frame number, at least 1")) return false;
    if (dt && !reader.Expect(*dt > 0.0 && *dt <= kMaxFrameLength, where / "dt",
                             "a frame length in seconds, above 0 and at most 1"))
        return false;
    // Works on the raw JSON object, since the checks below compare key names as written and quote
    // them in messages.
    const Json& j = reader.Document().Root()[where.At()];
    const LineForm* form = nullptr;
    for (const LineForm& candidate : kLineForms)
        if (!form && j.contains(candidate.kind)) form = &candidate;
    if (!form)
        return reader.Fail(where, "no device event",
                           "one of key, mouse, pointer, wheel, finger, pad, axis, release, window");
    // A copy, because "size" may be added for this one line and the shared table must not change.
    std::vector<const char*> takes = form->takes;
    if (window && window->index == 0) takes.push_back("size");
    std::string list = std::string("f, ") + form->kind;
    for (const char* key : takes) list.append(", ").append(key);
    // Surplus keys are looked for before missing ones. {"key": "w", "down": true, "at": [0, 0]}
    // fails on "at", with "f, key, down" as the keys allowed.
    for (const auto& [key, value] : j.items())
        if (key != "f" && key != form->kind &&
            std::none_of(takes.begin(), takes.end(), [&key](const char* t) { return key == t; }))
            return reader.Fail(where / key, "unknown key '" + key + "' in a " + form->what + " line",
                               "one of " + list);
    // "f" is not in this list, so its absence passes.
    for (const char* key : takes)
        if (!j.contains(key))
            return reader.Fail(where, "missing key '" + std::string(key) + "'",
                               std::string("a ") + form->what + " line with " + list);
    return true;
}

// The write a valid device line names.
DeviceEvent EventOf(const DeviceLine& line) {
    using Kind = DeviceEvent::Kind;
    DeviceEvent e;
    // The companion fields are dereferenced unchecked here and below; that relies on Validate
    // having required them for the form, so a new form needs its keys in kLineForms too.
    if (line.key) return DeviceEvent::KeyChange(*line.key, *line.down);
    if (line.mouse) {
        e.kind = Kind::MouseButton;
        e.code = static_cast<int>(*line.mouse);
        e.down = *line.down;
    } else if (line.pointer) {
        e.kind = Kind::MouseMove;
        e.position = *line.pointer;
        e.delta = *line.delta;
    } else if (line.wheel) {
        e.kind = Kind::Wheel;
        e.delta = *line.wheel;
    } else if (line.finger) {
        // "up" has index 2 and so becomes TouchDown + 2, the reverse of the subtraction in
        // DeviceEventToJson.
        e.kind = static_cast<Kind>(static_cast<int>(Kind::TouchDown) + line.phase->index);
        e.touchId = *line.finger;
        e.position = *line.at;
    } else if (line.pad) {
        return DeviceEvent::PadButton(*line.pad, *line.down);
    } else if (line.axis) {
        e.kind = Kind::PadAxis;
        e.code = line.axis->index;
        e.value = *line.value;
    } else if (line.release) {
        e.kind = line.release->index == 0 ? Kind::PadLost : Kind::ReleaseAll;
    } else if (line.window) {
        e.kind = Kind::Window;
        e.window.kind = kWindowNames[line.window->index].kind;
        // Only a resized line gets this far with a size, as Validate refuses the key on other
        // window lines. Fractions are cut off: 1280.5 becomes 1280.
        if (line.size) {
            e.window.width = static_cast<int>(line.size->x);
            e.window.height = static_cast<int>(line.size->y);
        }
    }
    return e;
}

}  // namespace

// The keys written for each kind must match that form's entry in kLineForms exactly, or the
// recording is refused when read back.
Json DeviceEventToJson(const DeviceEvent& e) {
    using Kind = DeviceEvent::Kind;
    switch (e.kind) {
        case Kind::Key:
            return {{"key", KeyName(static_cast<Key>(e.code))}, {"down", e.down}};
        case Kind::MouseButton:
            return {{"mouse", kMouseButtonNames[e.code]}, {"down", e.down}};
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

// On failure `out` is left as it was, because the line is read into a local record first.
bool ReadRecordedLine(SchemaReader& reader, const Json& j, const JsonPath& at, RecordedLine& out) {
    DeviceLine line;
    if (!reader.Read(j, at, line)) return false;
    out.frame = line.f.value_or(0);
    out.frameLength = line.dt;
    // A length line carries no device write, so `out.event` keeps its former value; callers tell
    // the two apart by `frameLength`.
    if (!line.dt) out.event = EventOf(line);
    return true;
}

bool DeviceEventFromJson(const Json& line, DeviceEvent& event, std::string& error) {
    JsonDocument doc;
    // The reader works on a whole document, so the line is turned back into text and parsed as a
    // small one of its own, with the line at its root.
    if (!doc.Parse(line.dump(), "device line", error)) return false;
    SchemaReader reader(doc);
    RecordedLine read;
    if (!ReadRecordedLine(reader, doc.Root(), JsonPath{}, read)) {
        error = reader.Error();
        return false;
    }
    event = read.event;
    return true;
}

std::unique_ptr<SessionRecorder> SessionRecorder::Open(const std::filesystem::path& file,
                                                       std::unique_ptr<InputDevice> device,
                                                       std::string& error) {
    // Truncates, so an earlier recording at this path is lost as soon as the file opens.
    std::ofstream out(file, std::ios::trunc);
    if (!out) {
        error = file.string() + ": cannot write: " + std::strerror(errno);
        return nullptr;
    }
    // The constructor is private, which std::make_unique could not call.
    return std::unique_ptr<SessionRecorder>(new SessionRecorder(file, std::move(out), std::move(device)));
}

SessionRecorder::SessionRecorder(std::filesystem::path file, std::ofstream out,
                                 std::unique_ptr<InputDevice> device)
    : file_(std::move(file)), out_(std::move(out)), device_(std::move(device)) {}

void SessionRecorder::Poll(InputFeed& feed, Engine& engine) {
    const Time& clock = engine.Context().time;
    // Set before the device is polled, because Heard stamps its lines with it.
    frame_ = clock.frameCount;
    // The length line goes out ahead of the frame's events, and also in a frame where the device
    // writes nothing.
    Write({{"f", frame_}, {"dt", clock.frameLength}});
    InputFeed heard = feed.Heard(*this);
    device_->Poll(heard, engine);
    // One flush per frame also brings out errors that buffering would hide, so the stream is
    // tested after it.
    out_.flush();
    // `failed_` keeps a full disk, say, from logging in each later frame. The device has been
    // polled by then, so play goes on without the recording.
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
    // dump() without an indent puts the object on a single line, which the one-object-per-line
    // format depends on.
    out_ << line.dump() << '\n';
}

}  // namespace nc
