// Session recording: device lines written and read back, malformed recordings, and a recorded
// session with uneven frame lengths replayed to the same input state frame by frame.
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/input/ScriptedInput.h"
#include "engine/input/SessionRecorder.h"
#include "engine/setup/EngineBuilder.h"

#include "CoreFixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace nc::test {
namespace {

// Takes device input through its written form and back, at three levels. Single events are turned
// into JSON and read again; faulty lines must be refused with their exact place; and a whole
// session is recorded from a planned device, then replayed in a second engine. For the session,
// the text of the input state is gathered after each frame in both runs and the two lists must be
// equal. The replay takes its frame lengths from the recording too, so the clock has to agree as
// well as the buttons.
std::vector<DeviceEvent> EveryKindOfEvent() {
    return {
        DeviceEvent::KeyChange(Key::W, true),
        DeviceEvent::KeyChange(Key::LeftShift, false),
        DeviceEvent::MouseButtonChange(MouseButton::Right, true),
        DeviceEvent::MouseMove({640.5f, 360.25f}, {-3.0f, 0.1f}),
        DeviceEvent::Wheel({0.0f, -1.0f}),
        DeviceEvent::TouchChange(DeviceEvent::Kind::TouchDown, 7, {0.25f, 0.75f}),
        DeviceEvent::TouchChange(DeviceEvent::Kind::TouchMove, 7, {0.3f, 0.7f}),
        DeviceEvent::TouchChange(DeviceEvent::Kind::TouchUp, 7, {0.3f, 0.7f}),
        DeviceEvent::PadButton(GamepadButton::DpadLeft, true),
        DeviceEvent::PadAxis(GamepadAxis::RightTrigger, 0.123456789f),
        DeviceEvent::PadLost(),
        DeviceEvent::ReleaseAll(),
        DeviceEvent::Window({WindowEvent::Kind::Resized, 800, 600}),
        DeviceEvent::Window({WindowEvent::Kind::FocusLost}),
        DeviceEvent::Window({WindowEvent::Kind::FocusGained}),
        DeviceEvent::Window({WindowEvent::Kind::CloseRequested}),
        DeviceEvent::Window({WindowEvent::Kind::ToggleFullscreen}),
    };
}

TEST(InputRecordLines, EveryDeviceEventReadsBackAsWritten) {
    for (const DeviceEvent& event : EveryKindOfEvent()) {
        const Json line = DeviceEventToJson(event);
        DeviceEvent read;
        std::string error;
        // Goes through text rather than handing over the JSON value, so fractions such as 0.1f and
        // 0.123456789f must survive being printed and parsed.
        ASSERT_TRUE(DeviceEventFromJson(Json::parse(line.dump()), read, error))
            << line.dump() << ": " << error;
        // The event read back is written once more, and the two lines are compared in place of the
        // events.
        EXPECT_EQ(DeviceEventToJson(read), line);
    }
}

TEST(InputRecordLines, MalformedRecordingsNameFileAndLine) {
    // The column is that of the offending value: in the first case the 0 is the seventh character.
    // A missing key has no value to point at, so it is reported where the object opens, at column
    // 1. An unknown key is reported at its value as well.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"f": 0, "dt": 0.02})", "rec.jsonl:1:7: f: got 0 (expected a frame number, at least 1)"},
        {R"({"f": 1.5, "dt": 0.02})", "rec.jsonl:1:7: f: got 1.5 (expected a whole number)"},
        {R"({"f": 2, "dt": 0.02})",
         "rec.jsonl:1:7: f: frame lengths out of order at frame 2 (expected frame 1, as they follow one "
         "another from frame 1)"},
        {R"({"f": 1, "dt": 0})",
         "rec.jsonl:1:16: dt: got 0 (expected a frame length in seconds, above 0 and at most 1)"},
        {R"({"f": 1, "dt": 1.5})",
         "rec.jsonl:1:16: dt: got 1.5 (expected a frame length in seconds, above 0 and at most 1)"},
        {R"({"f": 1, "dt": 1e308})",
         "rec.jsonl:1:16: dt: got 1e+308 (expected a frame length in seconds, above 0 and at most 1)"},
        {R"({"f": 1, "dt": 0.02, "key": "w"})",
         "rec.jsonl:1:29: key: unknown key 'key' in a frame length line (expected one of f, dt)"},
        {R"({"f": 1, "key": "w"})",
         "rec.jsonl:1:1: missing key 'down' (expected a key line with f, key, down)"},
        {R"({"f": 1, "key": "hyper", "down": true})",
         "rec.jsonl:1:17: key: got the string 'hyper' (expected a key name, such as \"e\" or \"space\")"},
        {R"({"f": 1, "key": "w", "down": true, "delta": [0, 0]})",
         "rec.jsonl:1:45: delta: unknown key 'delta' in a key line (expected one of f, key, down)"},
        {R"({"f": 1, "key": "w", "down": true, "hold": 1})",
         "rec.jsonl:1:44: hold: unknown key 'hold' (expected one of f, dt, key, mouse,"},
        {R"({"f": 1, "pointer": [1, 2]})",
         "rec.jsonl:1:1: missing key 'delta' (expected a pointer line with f, pointer, delta)"},
        {R"({"f": 1, "finger": 1, "at": [0, 0], "phase": "lift"})",
         "rec.jsonl:1:46: phase: got the string 'lift' (expected one of down, move, up)"},
        {R"({"f": 1, "finger": 1.5, "at": [0, 0], "phase": "up"})",
         "rec.jsonl:1:20: finger: got 1.5 (expected a whole number)"},
        {R"({"f": 1, "axis": "left z", "value": 1})",
         "rec.jsonl:1:18: axis: got the string 'left z' (expected one of left x, left y, right x, right y, "
         "left trigger, right trigger)"},
        {R"({"f": 1, "axis": "left x", "value": 1e39})",
         "rec.jsonl:1:37: value: got 1e+39 (expected a number within the range of a float)"},
        {R"({"f": 1, "release": "keys"})",
         "rec.jsonl:1:21: release: got the string 'keys' (expected one of gamepad, all)"},
        {R"({"f": 1, "window": "minimise"})",
         "rec.jsonl:1:20: window: got the string 'minimise' (expected one of resized, focus gained, focus "
         "lost, close, fullscreen)"},
        {R"({"f": 1, "window": "resized"})",
         "rec.jsonl:1:1: missing key 'size' (expected a window line with f, window, size)"},
        {R"({"f": 1, "jump": true})", "rec.jsonl:1:18: jump: unknown key 'jump' (expected one of f, dt,"},
        {R"({"f": 1})",
         "rec.jsonl:1:1: no device event (expected one of key, mouse, pointer, wheel, finger, pad, axis, "
         "release, window)"},
    };
    for (const auto& [text, expected] : cases) {
        std::string error;
        // A single bad line makes the whole recording fail: no script is returned, and the reason
        // is left in the error.
        EXPECT_EQ(ScriptedInput::Parse(text, "rec.jsonl", error), nullptr) << text;
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test. It lets the table leave off the tail of long messages, such as the full list of
        // keys.
        EXPECT_EQ(error.rfind(expected, 0), 0u) << text << "\n  gave: " << error;
    }
}

// Stands in for the window's device: writes the events planned for each frame.
class PlannedDevice final : public InputDevice {
public:
    explicit PlannedDevice(std::multimap<std::int64_t, DeviceEvent> plan) : plan_(std::move(plan)) {}
    void Poll(InputFeed& feed, Engine& engine) override {
        // Picks the events planned for the frame now being polled. A multimap keeps entries with
        // equal keys in the order they were inserted, so a press and a release planned for one
        // frame arrive in that order.
        const auto [from, to] = plan_.equal_range(engine.Context().time.frameCount);
        for (auto it = from; it != to; ++it) feed.Apply(it->second);
    }

private:
    std::multimap<std::int64_t, DeviceEvent> plan_;
};

// Everything the game can read of the input state in one frame, as text. Q is left out: only the
// recording run's script presses it.
std::string StateOf(Input& in, const Time& clock) {
    // Called once after every frame in both runs, so entries with the same index describe the same
    // frame.
    std::ostringstream s;
    // The clock comes first, so a replay whose frame lengths drifted would differ even in frames
    // without input. Numbers print with the stream's default six digits; the exact lengths are
    // compared separately in the replay loop.
    s << clock.time << " W" << in.GetKey(Key::W) << in.GetKeyDown(Key::W) << in.GetKeyUp(Key::W) << " E"
      << in.GetKey(Key::E) << in.GetKeyDown(Key::E) << " L" << in.GetMouseButton(MouseButton::Left)
      << in.GetMouseButtonDown(MouseButton::Left) << " m" << in.MousePosition().x << ","
      << in.MousePosition().y << " d" << in.MouseDelta().x << "," << in.MouseDelta().y << " w"
      << in.MouseWheel().y << " look" << in.Look().x << "," << in.Look().y << " move" << in.Move().x << ","
      << in.Move().y << " A" << in.GetGamepadButton(GamepadButton::A) << " lx"
      << in.GetGamepadAxis(GamepadAxis::LeftX) << " dev" << static_cast<int>(in.LastDevice());
    for (const Touch& t : in.Touches())
        s << " t" << t.id << ":" << t.position.x << "," << t.position.y << "/" << static_cast<int>(t.phase);
    for (const WindowEvent& e : in.TakeWindowEvents()) s << " win" << static_cast<int>(e.kind);
    return s.str();
}

// Uneven frame lengths, as a real window has them.
double RecordedFrameLength(std::int64_t frame) {
    // Frames count from 1, so frame 1 takes 0.021, frame 6 wraps round to 0.0167 and frame 16
    // takes 0.05. Each length must stay above 0 and at most 1, the range a recording accepts.
    const double lengths[] = {0.0167, 0.021, 0.0333, 0.0161, 0.05, 0.0172};
    return lengths[frame % 6];
}

class InputRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's directory.
        dir_ = std::filesystem::path(NC_TEST_TMP) / ("record-" + std::to_string(getpid()));
        // Process ids are reused, so an earlier run that never reached TearDown may have left
        // files under this name.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(InputRecordTest, ARecordedSessionReplaysToTheSameInputEveryFrame) {
    const auto at = [](std::int64_t frame, DeviceEvent e) { return std::pair{frame, e}; };
    // Frames 1, 4, 15 and 16 have no events at all. They must still be in the recording, since the
    // replay needs the length of each frame.
    const std::multimap<std::int64_t, DeviceEvent> plan = {
        at(2, DeviceEvent::KeyChange(Key::W, true)),
        at(2, DeviceEvent::MouseMove({100.0f, 50.0f}, {4.0f, -2.0f})),
        at(3, DeviceEvent::MouseMove({104.5f, 48.0f}, {4.5f, -2.0f})),
        at(3, DeviceEvent::KeyChange(Key::E, true)),
        at(3, DeviceEvent::KeyChange(Key::E, false)),  // a tap inside one frame
        at(5, DeviceEvent::MouseButtonChange(MouseButton::Left, true)),
        at(6, DeviceEvent::MouseButtonChange(MouseButton::Left, false)),
        at(6, DeviceEvent::Wheel({0.0f, 1.0f})),
        at(7, DeviceEvent::TouchChange(DeviceEvent::Kind::TouchDown, 3, {0.5f, 0.5f})),
        at(8, DeviceEvent::TouchChange(DeviceEvent::Kind::TouchMove, 3, {0.55f, 0.45f})),
        at(9, DeviceEvent::TouchChange(DeviceEvent::Kind::TouchUp, 3, {0.6f, 0.4f})),
        at(9, DeviceEvent::PadAxis(GamepadAxis::LeftX, 0.7f)),
        at(10, DeviceEvent::PadButton(GamepadButton::A, true)),
        at(11, DeviceEvent::Window({WindowEvent::Kind::FocusLost})),
        at(11, DeviceEvent::ReleaseAll()),
        at(12, DeviceEvent::Window({WindowEvent::Kind::FocusGained})),
        at(13, DeviceEvent::KeyChange(Key::W, false)),
        at(14, DeviceEvent::PadLost()),
    };
    constexpr std::int64_t kFrames = 16;
    const std::filesystem::path file = dir_ / "session.jsonl";
    std::vector<std::string> recorded, replayed;
    {
        // This run sits in a block of its own, so the engine, the modules and the recorder they
        // own are gone before the file is read back.
        Engine engine(NC_TEST_TMP);
        const auto modules = EngineBuilder().Input().Build(engine);
        InputModule& input = modules->Input();
        std::string error;
        // The recorder wraps the planned device and takes its place in the module, so it sees that
        // device's events and not those of the script added beside it.
        auto recorder = SessionRecorder::Open(file, std::make_unique<PlannedDevice>(plan), error);
        ASSERT_TRUE(recorder) << error;
        input.AddDevice(std::move(recorder));
        // What a script feeds is not the player's: it stays out of the recording.
        input.AddDevice(ScriptedInput::Parse(R"({"t": 0.03, "key": "q", "hold": 0.05})", "qa.jsonl", error));
        engine.SetScene(std::make_unique<Scene>(engine.Context(), "s", 0));
        // Starts at 1 because recorded frames are numbered from 1, and a line for frame 0 is
        // refused.
        for (std::int64_t f = 1; f <= kFrames; ++f) {
            engine.Frame(RecordedFrameLength(f));
            recorded.push_back(StateOf(input.State(), engine.Context().time));
        }
    }
    std::string error;
    std::unique_ptr<ScriptedInput> replay = ScriptedInput::Load(file, error);
    ASSERT_TRUE(replay) << error;
    // Counts frames by their recorded lengths, so it reaches 16 although the last event belongs to
    // frame 14.
    ASSERT_EQ(replay->RecordedFrames(), kFrames);
    // Past the end there is no length, which is how a caller can tell that the recording is over.
    EXPECT_EQ(replay->FrameTime(kFrames + 1), std::nullopt);
    Engine engine(NC_TEST_TMP);
    const auto modules = EngineBuilder().Input().Build(engine);
    InputModule& input = modules->Input();
    // Taken before the pointer is moved into the module. Moving a unique_ptr leaves the object
    // where it is, so the reference stays valid for as long as the module keeps the device.
    ScriptedInput& script = *replay;
    input.AddDevice(std::move(replay));
    engine.SetScene(std::make_unique<Scene>(engine.Context(), "s", 0));
    for (std::int64_t f = 1; f <= kFrames; ++f) {
        // Exact equality on doubles is intended: a length that lost a digit in the file would
        // shift the clock of every later frame. The assertion also ensures that there is a value
        // to dereference in the next line.
        ASSERT_EQ(script.FrameTime(f), RecordedFrameLength(f)) << "frame " << f << " keeps its exact length";
        engine.Frame(*script.FrameTime(f));
        replayed.push_back(StateOf(input.State(), engine.Context().time));
    }
    EXPECT_EQ(replayed, recorded);
    std::ifstream text(file);
    // The script's press at 0.03 s falls inside the session: frames of 0.021 and 0.0333 bring the
    // clock to 0.0543 by the end of frame 2. So the key was really pressed during the recording,
    // and its absence from the file means something.
    const std::string written((std::istreambuf_iterator<char>(text)), {});
    EXPECT_EQ(written.find("\"q\""), std::string::npos) << "the script's press was recorded";
}

TEST_F(InputRecordTest, AnUnwritableFileIsAnErrorAtOpen) {
    std::string error;
    // The folder "missing" does not exist and Open does not create it. The failure must show here,
    // with the path and the system's reason, rather than after a session has been played.
    EXPECT_EQ(SessionRecorder::Open(
                  dir_ / "missing" / "session.jsonl",
                  std::make_unique<PlannedDevice>(std::multimap<std::int64_t, DeviceEvent>{}), error),
              nullptr);
    EXPECT_NE(error.find("missing/session.jsonl: cannot write: No such file or directory"), std::string::npos)
        << error;
}

}  // namespace
}  // namespace nc::test
