// Input scripts: load errors, line order and timing, scene visits, conditions, selectors and the
// QA forms that act on buttons, sliders and the player.
#include "engine/input/Input.h"
#include "engine/core/Register.h"
#include "engine/input/InputModule.h"
#include "engine/input/ScriptTargets.h"
#include "engine/input/ScriptedInput.h"

#include "CoreFixtures.h"

#include "engine/core/Trace.h"
#include "engine/setup/EngineBuilder.h"
#include "engine/physics/Collider.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

namespace nc::test {
namespace {

// Runs input scripts written as JSON lines through a real engine and checks the input state, scene
// objects and trace errors that result. The load tests only parse. The others build a Game, which
// installs the script as an input device, then give it a scene and step frames of 0.05 s, reading
// key edges after every frame because an edge lasts just one. Three small components, this button
// being the first, implement the script interfaces and record what a line did to them. A line that
// fails while running leaves an `input-error` event in the trace, and the tests compare those
// events.
class ScriptTestButton : public Component, public ScriptClickable {
    NC_COMPONENT_BODY(ScriptTestButton)
public:
    // The `when` test reads this field by name and the click tests hide the button with it. It
    // starts true so that a button can be clicked without setup.
    NC_FIELD(bool, shown) = true;
    // Counts clicks made by a script. The `set` test also writes it by name, so it does not always
    // equal the number of clicks.
    NC_FIELD(int, clicks) = 0;
    EventList onClick;
    bool ScriptShown() const override { return shown; }
    // An `op:` click searches this list for a matching call. Pointing at the member itself means
    // that calls added after the scene is set are still found.
    const EventList* ScriptClickEvent() const override { return &onClick; }
    // Counts the click and does not run `onClick`, so a test can bind calls just to be matched,
    // without side effects from them.
    void ScriptClick() override { ++clicks; }
};
// Scripts below refer to this type as text, as in `has:ScriptTestButton` and
// `ScriptTestButton.clicks`, so a new name for the class has to be carried into those strings too.
NC_COMPONENT(ScriptTestButton)

class ScriptTestSlider : public Component, public ScriptSlidable {
    NC_COMPONENT_BODY(ScriptTestSlider)
public:
    // Starts at 1 so that the 0.25 written by the slider test is a visible change.
    NC_FIELD(float, value) = 1.0f;
    void ScriptSetValue(float v) override { value = v; }
};
NC_COMPONENT(ScriptTestSlider)

// Stands in for the player's controller: records how the script placed it.
class ScriptTestPlaceable : public Component, public ScriptPlaceable {
    NC_COMPONENT_BODY(ScriptTestPlaceable)
public:
    NC_FIELD(int, places) = 0;
    Vec3 position{};
    std::optional<float> yaw, pitch;
    // The arguments after the position are yaw, then pitch, despite the letters used for them. An
    // empty optional means that the line gave no such angle; storing it as it comes overwrites the
    // value of an earlier call, so a test sees exactly what the latest placement passed.
    void ScriptPlace(Vec3 p, std::optional<float> y, std::optional<float> x) override {
        ++places;
        position = p;
        yaw = y;
        pitch = x;
        // Moves the object as well as recording the call, so a later line that starts from the
        // player's position sees the new one.
        GetTransform().SetPosition(p);
    }
    // One metre keeps the expected angles easy to work out: a player standing at y = 0 looks level
    // at an object at y = 1.
    float ScriptEyeHeight() const override { return 1.0f; }
};
NC_COMPONENT(ScriptTestPlaceable)

std::string LoadError(const std::string& text) {
    std::string error;
    auto script = ScriptedInput::Parse(text, "qa.jsonl", error);
    // Checks the contract of Parse on each use: a null script comes with a message, and a script
    // comes without one.
    EXPECT_EQ(script == nullptr, !error.empty());
    return error;
}

TEST(InputScriptLoad, MalformedLinesNameFileAndLine) {
    // Each expected text starts with file, line and column, all counted from 1. The column is that
    // of the offending value, not of its key: in `{"t": 1, "press": "e"}` the key starts at column
    // 10 and the value at 19, so the error says 19. When a key is missing there is no value to
    // point at, and column 1, the start of the object, is used.
    const std::pair<std::string, std::string> cases[] = {
        {"{\"t\": 1, \"key\": \"e\"", "qa.jsonl:1:20: syntax error while parsing object"},
        {"[1, 2]", "qa.jsonl:1:1: got [1,2] (expected an object)"},
        {"{\"t\": 1, \"press\": \"e\"}",
         "qa.jsonl:1:19: press: unknown key 'press' (expected one of t, scene, when, key, mouse, touch, "
         "move, "
         "look, sprint, jump, interact, click, slider, teleport, face, goto, set, focus, quit, hold, to, "
         "index, "
         "arg, value, yaw)"},
        {"{\"t\": 1}",
         "qa.jsonl:1:1: no action (expected one of key, mouse, touch, move, look, sprint, jump, interact, "
         "click, slider, teleport, face, goto, set, focus, quit)"},
        {"{\"t\": 1, \"key\": \"e\", \"hodl\": 2}",
         "qa.jsonl:1:30: hodl: unknown key 'hodl' (expected one of t, scene, when, key, mouse,"},
        {"{\"t\": 1, \"key\": \"e\", \"mouse\": \"left\"}",
         "qa.jsonl:1:31: mouse: more than one action: 'key' and 'mouse' (expected one action a line)"},
        {"{\"t\": \"soon\", \"key\": \"e\"}",
         "qa.jsonl:1:7: t: got the string 'soon' (expected a number of seconds, at least 0)"},
        {"{\"t\": -1, \"key\": \"e\"}", "qa.jsonl:1:7: t: got -1 (expected a number of seconds, at least 0)"},
        {"{\"scene\": 1.5, \"key\": \"e\"}", "qa.jsonl:1:11: scene: got 1.5 (expected a whole number)"},
        {"{\"scene\": -1, \"key\": \"e\"}",
         "qa.jsonl:1:11: scene: got -1 (expected a build index, at least 0)"},
        {"{\"key\": \"hyper\"}",
         "qa.jsonl:1:9: key: got the string 'hyper' (expected a key name, such as \"e\" or \"space\")"},
        {"{\"key\": \"e\", \"hold\": \"long\"}",
         "qa.jsonl:1:22: hold: got the string 'long' (expected a number of seconds, at least 0)"},
        {"{\"mouse\": \"side\"}",
         "qa.jsonl:1:11: mouse: got the string 'side' (expected one of left, right, middle)"},
        {"{\"touch\": [0.5, 2]}",
         "qa.jsonl:1:11: touch: got [0.5,2] (expected a normalised screen position: both values in 0..1)"},
        {"{\"touch\": [0.5, 0.5], \"to\": [1.5, 0]}",
         "qa.jsonl:1:29: to: got [1.5,0] (expected where the touch drags to: a normalised screen position "
         "[x, y], both in 0..1)"},
        {"{\"touch\": [0.5, 0.5], \"to\": \"up\"}",
         "qa.jsonl:1:29: to: got the string 'up' (expected [x, y])"},
        {"{\"key\": \"e\", \"to\": [0, 0]}",
         "qa.jsonl:1:20: to: unknown key 'to' for 'key' (expected a key that 'key' takes)"},
        {"{\"move\": [0, 1, 2]}", "qa.jsonl:1:10: move: got [0,1,2] (expected [x, y])"},
        {"{\"jump\": false}", "qa.jsonl:1:10: jump: got false (expected true)"},
        {"{\"click\": \"\"}",
         "qa.jsonl:1:11: click: got the string '' (expected an object: a path, \"tag:NAME\" or "
         "\"has:Type\")"},
        {"{\"click\": \"tag:\"}",
         "qa.jsonl:1:11: click: got the string 'tag:' (expected a selector that names an object)"},
        {"{\"click\": \"op:Menu\"}",
         "qa.jsonl:1:11: click: got the string 'op:Menu' (expected an operation \"op:Type.Operation\")"},
        {"{\"click\": \"op:Menu.Show\", \"index\": 1}",
         "qa.jsonl:1:36: index: an index for an \"op:\" click (expected no index: an \"op:\" click takes the "
         "first shown button)"},
        {"{\"click\": \"Canvas/Play\", \"arg\": 1}",
         "qa.jsonl:1:33: arg: an argument for a click on an object (expected an \"op:\" click for an "
         "argument)"},
        {"{\"click\": \"tag:x\", \"index\": -1}",
         "qa.jsonl:1:29: index: got -1 (expected an integer, at least 0)"},
        {"{\"slider\": \"Canvas/Music\"}",
         "qa.jsonl:1:1: missing key 'value' (expected a number 'value' for 'slider')"},
        {"{\"teleport\": [1, 2]}",
         "qa.jsonl:1:14: teleport: got [1,2] (expected [x, y, z] or an object selector)"},
        {"{\"teleport\": [1, 2, 3], \"index\": 0}",
         "qa.jsonl:1:34: index: an index for a position (expected an object selector for 'index')"},
        {"{\"teleport\": [1, 2, 3], \"yaw\": \"east\"}",
         "qa.jsonl:1:32: yaw: got the string 'east' (expected a number)"},
        {"{\"set\": \"Probe.number\"}", "qa.jsonl:1:1: missing key 'value' (expected a 'value' for 'set')"},
        {"{\"when\": 3, \"key\": \"e\"}",
         "qa.jsonl:1:10: when: got 3 (expected a string: \"Type.field\" or \"Type.field == VALUE\")"},
        {"{\"when\": \"Probe.label == main\", \"key\": \"e\"}",
         "qa.jsonl:1:10: when: 'when' compares with 'main' (expected a JSON value after '==')"},
        {"{\"when\": \" == 3\", \"key\": \"e\"}",
         "qa.jsonl:1:10: when: got the string ' == 3' (expected a field or static name first, such as "
         "\"Type.field\")"},
        {"{\"quit\": 1}", "qa.jsonl:1:10: quit: got 1 (expected true)"},
        {"{\"focus\": \"lost\"}", "qa.jsonl:1:11: focus: got the string 'lost' (expected true or false)"},
        // Blank lines count, so the number matches what an editor shows.
        {"{\"t\": 0, \"key\": \"e\"}\n\n{\"t\": 1, \"key\": 5}",
         "qa.jsonl:3:17: key: got 5 (expected a key name, such as \"e\" or \"space\")"},
    };
    for (const auto& [text, expected] : cases) {
        const std::string error = LoadError(text);
        // A search that may match only at position 0 is a prefix test. It lets a case give just
        // the start of a long message, as the `hodl` case does by stopping partway through the
        // list of keys.
        EXPECT_EQ(error.rfind(expected, 0), 0u) << text << "\n  gave: " << error;
    }
}

TEST(InputScriptLoad, EveryFormOfTheHarnessLoads) {
    // The text needs only to parse. Objects, types and fields are looked up when a line runs, so
    // names that this program does not have are no obstacle here.
    const std::string script = R"(
{"t": 0.5, "key": "e"}
{"t": 1.0, "key": "w", "hold": 1.5}
{"t": 2.0, "mouse": "left"}
{"t": 2.0, "touch": [0.5, 0.5]}
{"t": 2.0, "touch": [0.2, 0.8], "to": [0.3, 0.6], "hold": 0.5}
{"t": 2.0, "move": [0, 1], "hold": 2}
{"t": 2.0, "look": [5, 0], "hold": 1}
{"t": 2.0, "sprint": true, "hold": 2}
{"t": 2.0, "jump": true}
{"t": 2.0, "interact": true}
{"scene": 1, "t": 3.0, "click": "Canvas/Main/PlayButton"}
{"t": 3.0, "click": "op:MainMenuManager.ShowMenu", "arg": 2}
{"t": 3.0, "slider": "Canvas/Audio/Music", "value": 0.25}
{"t": 4.0, "teleport": [1, 0, 5], "yaw": 90}
{"t": 4.0, "face": "Keypad/Key4"}
{"t": 4.0, "goto": "tag:phone"}
{"t": 4.0, "teleport": "has:KeyCodeAreaManager", "index": 2}
{"t": 0.0, "set": "NpcAI.seeDistance", "value": 0}
{"when": "SmartPhoneManager.canInteractWithPhone", "t": 0.5, "key": "e"}
{"when": "Menu.state == \"main\"", "key": "space"}
{"t": 5.0, "focus": false}
{"t": 9.0, "quit": true}
)";
    EXPECT_EQ(LoadError(script), "");
}

TEST(InputScriptLoad, MissingFileIsAnError) {
    std::string error;
    EXPECT_EQ(ScriptedInput::Load("/nonexistent/qa.jsonl", error), nullptr);
    // Nothing was read, so the message has the path but no line or column.
    EXPECT_EQ(error, "/nonexistent/qa.jsonl: cannot open file (expected a file at this path)");
}

// A small game: an engine stepping at 20 frames a second with the script as its input device.
constexpr float kDt = 0.05f;

// Owns everything one script run needs. The members are declared in dependency order: the engine
// is built before the modules that are built on it, and `module` refers into `modules`. The quit
// callback captures `this`, so a Game has to stay where it was constructed.
struct Game {
    explicit Game(const std::string& text, std::optional<std::vector<int>> sceneIndices = std::nullopt,
                  const EngineBuilder& builder = EngineBuilder().Input())
        : modules(builder.Build(engine)) {
        // Opened before the script is added, so errors from its first frame are captured.
        engine.Context().trace.OpenStream(&trace);
        std::string error;
        auto script = ScriptedInput::Parse(text, "qa.jsonl", error);
        // A constructor cannot use the ASSERT macros, which return a value, so a bad script is
        // reported here and the next line leaves. The Game then exists without a script device.
        EXPECT_TRUE(script) << error;
        if (!script) return;
        // The callback and the scene list are set first because the move below gives the script
        // away.
        script->SetOnQuit([this] { ++quits; });
        // With a list, a line naming a scene outside it is an error. Without one, a line for a
        // scene that is not active simply waits.
        if (sceneIndices) script->SetSceneIndices(*sceneIndices);
        module.AddDevice(std::move(script));
    }
    double Now() { return engine.Context().time.time; }
    const Input& In() { return module.State(); }
    void Run(double seconds) {
        // The small allowance keeps rounding in the summed frame times from adding a frame.
        // Run(0.1) from time 0 aims at just under 0.1 and so stops after two frames of 0.05.
        const double end = Now() + seconds - 1e-9;
        while (Now() < end) engine.Frame(kDt);
    }
    // Runs frames for `seconds`; the game times of the frames in which `key` went down.
    std::vector<double> DownTimes(Key key, double seconds) {
        std::vector<double> times;
        // Uses the same allowance as Run, so both step the same number of frames for the same
        // length of time.
        const double end = Now() + seconds - 1e-9;
        while (Now() < end) {
            engine.Frame(kDt);
            // Sampled after every frame, since an edge is gone by the next one. The time recorded
            // is that of the frame just run.
            if (In().GetKeyDown(key)) times.push_back(Now());
        }
        return times;
    }
    std::unique_ptr<Scene> NewScene(int index) {
        // `index` is the build index that a line's `scene` key is compared with. Calling this
        // twice with one index gives two separate scenes, which is how the tests make a second
        // visit.
        return std::make_unique<Scene>(engine.Context(), "scene" + std::to_string(index), index);
    }
    std::vector<Json> Errors() {
        std::vector<Json> errors;
        // The trace holds one JSON value a line. Reading a copy of the text leaves the stream as
        // it is, so this can be called at any point and returns all errors so far, in the order
        // they were written.
        std::istringstream in(trace.str());
        for (std::string line; std::getline(in, line);) {
            const Json j = Json::parse(line);
            if (j["ev"] == "input-error") errors.push_back(j);
        }
        return errors;
    }

    // Declared before the engine and therefore destroyed after it, because the engine's trace
    // holds a pointer to this stream.
    std::ostringstream trace;
    Engine engine{NC_TEST_TMP};
    std::unique_ptr<EngineModules> modules;
    InputModule& module = modules->Input();
    int quits = 0;
};

class InputScriptTest : public ::testing::Test {
protected:
    // The counter is static and would otherwise carry a value from one test into the next.
    void SetUp() override { Probe::counter = 0; }

    static SceneObject* Object(Scene& scene, const std::string& name, Vec3 position = {},
                               SceneObject* parent = nullptr) {
        SceneObject* o = scene.CreateObject(name, parent);
        o->GetTransform().SetPosition(position);
        return o;
    }
};

// Frame times are sums of a float step, so they are close to values like 0.55 but not equal. The
// tolerance is far smaller than a frame, so it cannot hide a line that fires one frame early or
// late.
MATCHER_P(Near, expected, "") {
    return std::fabs(arg - expected) < 1e-6;
}

TEST_F(InputScriptTest, LinesFireInOrderAtTheirTime) {
    // The second line has an earlier time than the first. Lines run in file order, so it becomes
    // due at 0.2 but fires only in the frame at 0.5, straight after the first.
    Game game(R"({"t": 0.5, "key": "e"}
{"t": 0.2, "key": "q"}
{"t": 0.7, "key": "e"})");
    game.engine.SetScene(game.NewScene(0));
    double qAt = -1.0;
    std::vector<double> eAt;
    while (game.Now() < 1.0) {
        game.engine.Frame(kDt);
        if (game.In().GetKeyDown(Key::Q)) qAt = game.Now();
        if (game.In().GetKeyDown(Key::E)) eAt.push_back(game.Now());
        // Covers the frames at 0.55, 0.60 and 0.65, between the two presses of the key. It has to
        // come up there, or the press at 0.7 would give no second edge.
        if (game.Now() > 0.52 && game.Now() < 0.68) {
            EXPECT_FALSE(game.In().GetKey(Key::E)) << "a bare press lasts one frame";
        }
    }
    EXPECT_THAT(eAt, ::testing::ElementsAre(Near(0.5), Near(0.7)));
    EXPECT_THAT(qAt, Near(0.5)) << "the second line waited for the first";
}

TEST_F(InputScriptTest, HoldsLastTheirSeconds) {
    // The three holds overlap: the move and the jump start at 0.2 while the key stays down until
    // 0.6. A hold therefore does not delay the lines after it.
    Game game(R"({"t": 0.1, "key": "w", "hold": 0.5}
{"t": 0.2, "move": [1, 0], "hold": 0.3}
{"t": 0.2, "jump": true, "hold": 0.2})");
    game.engine.SetScene(game.NewScene(0));
    std::vector<double> held, moving, jumping, jumpDown;
    while (game.Now() < 1.0) {
        game.engine.Frame(kDt);
        if (game.In().GetKey(Key::W)) held.push_back(game.Now());
        if (game.In().Move().x > 0.5f) moving.push_back(game.Now());
        if (game.In().Jump()) jumping.push_back(game.Now());
        if (game.In().JumpDown()) jumpDown.push_back(game.Now());
    }
    ASSERT_FALSE(held.empty());
    EXPECT_THAT(held.front(), Near(0.1));
    // The frame at start plus hold is already a released one. Here 0.1 + 0.5 gives 0.6, so 0.55 is
    // the last held frame; the move ends at 0.5 and is last seen at 0.45, and the jump ends at 0.4
    // and is last seen at 0.35.
    EXPECT_THAT(held.back(), Near(0.55)) << "released in the frame at 0.6";
    ASSERT_FALSE(moving.empty());
    EXPECT_THAT(moving.front(), Near(0.2));
    EXPECT_THAT(moving.back(), Near(0.45));
    ASSERT_FALSE(jumping.empty());
    EXPECT_THAT(jumping.front(), Near(0.2));
    EXPECT_THAT(jumping.back(), Near(0.35));
    // A held jump is down in many frames but has its edge only in the first.
    EXPECT_THAT(jumpDown, ::testing::ElementsAre(Near(0.2)));
}

TEST_F(InputScriptTest, ADragMovesEvenlyAndLiftsAtItsEnd) {
    // The second touch is due at once but waits its turn, so both fingers go down in the frame at
    // 0.1.
    Game game(R"({"t": 0.1, "touch": [0.2, 0.8], "to": [0.6, 0.4], "hold": 0.4}
{"t": 0.0, "touch": [0.9, 0.9], "to": [0.9, 0.1]})");
    game.engine.SetScene(game.NewScene(0));
    // Groups the samples by finger. The map sorts by id, and the ids are negative, so the finger
    // that went down first, having the larger id, comes last.
    std::map<std::int64_t, std::vector<std::pair<double, Touch>>> fingers;
    while (game.Now() < 1.0) {
        game.engine.Frame(kDt);
        for (const Touch& t : game.In().Touches()) fingers[t.id].push_back({game.Now(), t});
    }
    ASSERT_EQ(fingers.size(), 2u) << "two lines at one time are two fingers";
    const auto& first = fingers.rbegin()->second;  // ids count down from -1
    ASSERT_GE(first.size(), 3u);
    EXPECT_THAT(first.front().first, Near(0.1));
    EXPECT_EQ(first.front().second.phase, TouchPhase::Began);
    EXPECT_EQ(first.front().second.position, (Vec2{0.2f, 0.8f}));
    // The drag runs from 0.1 to 0.5, so 0.3 is its midpoint, and halfway from (0.2, 0.8) to (0.6,
    // 0.4) is (0.4, 0.6).
    for (const auto& [at, t] : first)
        if (std::fabs(at - 0.3) < 1e-6) {
            EXPECT_NEAR(t.position.x, 0.4f, 1e-4f) << "half way at half the hold";
            EXPECT_NEAR(t.position.y, 0.6f, 1e-4f);
        }
    EXPECT_THAT(first.back().first, Near(0.5));
    // The lifting finger is still listed in its last frame, with the phase Ended and exactly at
    // the end position, so a reader of touches can see where it was let go.
    EXPECT_EQ(first.back().second.phase, TouchPhase::Ended);
    EXPECT_EQ(first.back().second.position, (Vec2{0.6f, 0.4f}));
    const auto& quick = fingers.begin()->second;
    ASSERT_EQ(quick.size(), 2u) << "held for no time: down, then up in the next frame";
    EXPECT_EQ(quick.front().second.position, (Vec2{0.9f, 0.9f})) << "goes down where it starts";
    EXPECT_EQ(quick.back().second.phase, TouchPhase::Ended);
    EXPECT_EQ(quick.back().second.position, (Vec2{0.9f, 0.1f}));
}

// Two lines naming the same scene act in two visits of it; a line without one follows the
// current scene.
TEST_F(InputScriptTest, SceneLinesWaitForAFreshVisit) {
    Game game(R"({"scene": 5, "t": 0.1, "key": "a"}
{"scene": 5, "t": 0.1, "key": "b"}
{"t": 0.2, "key": "c"})");
    game.engine.SetScene(game.NewScene(2));
    // The first line holds back the whole script, including the last line, which names no scene.
    EXPECT_TRUE(game.DownTimes(Key::A, 0.5).empty()) << "scene 5 is not active yet";
    game.engine.SetScene(game.NewScene(5));
    const double firstVisit = game.Now();
    EXPECT_THAT(game.DownTimes(Key::A, 0.5), ::testing::ElementsAre(Near(firstVisit + 0.1)));
    // The second line's time has long passed in this visit, yet it stays unfired: the visit was
    // used up by the first line.
    EXPECT_FALSE(game.In().GetKey(Key::B));
    // A new scene with the same index counts as another visit, even though scene 5 was active
    // already.
    game.engine.SetScene(game.NewScene(5));
    const double secondVisit = game.Now();
    std::vector<double> b, c;
    while (game.Now() < secondVisit + 0.5) {
        game.engine.Frame(kDt);
        if (game.In().GetKeyDown(Key::B)) b.push_back(game.Now());
        if (game.In().GetKeyDown(Key::C)) c.push_back(game.Now());
    }
    EXPECT_THAT(b, ::testing::ElementsAre(Near(secondVisit + 0.1)));
    // A line without a scene also counts its time from the start of the current scene, here the
    // second visit, and not from the line before it.
    EXPECT_THAT(c, ::testing::ElementsAre(Near(secondVisit + 0.2)));
}

// The switch at the end of the frame in which a line fires is not older than that line.
TEST_F(InputScriptTest, SwitchInTheFiringFrameIsAFreshVisit) {
    Game game(R"({"scene": 1, "t": 0.2, "key": "a"}
{"scene": 1, "t": 0.1, "key": "b"})");
    game.engine.SetScene(game.NewScene(1));
    // Runs four frames, the last of which is the one at 0.2 where the line fires. The next scene
    // is then set at that very game time, so the visit and the firing carry equal times.
    EXPECT_EQ(game.DownTimes(Key::A, 0.2).size(), 1u);
    game.engine.SetScene(game.NewScene(1));
    const double visit = game.Now();
    // If a visit had to be strictly later than the line before it, this one would be missed and
    // the key would never go down.
    EXPECT_THAT(game.DownTimes(Key::B, 0.3), ::testing::ElementsAre(Near(visit + 0.1)));
}

TEST_F(InputScriptTest, WhenWaitsForTheConditionThenCountsFromIt) {
    // The third line names a type that does not exist. This loads without complaint, because
    // conditions are resolved only when their line is reached.
    Game game(R"({"when": "ScriptTestButton.shown", "t": 0.2, "key": "a"}
{"when": "Probe.counter == 3", "key": "b"}
{"when": "NoSuchType.field", "key": "c"}
{"key": "d"})");
    auto scene = game.NewScene(0);
    // The raw pointer stays good after the scene is moved into the engine, as only the owning
    // pointer changes hands.
    auto* button = Object(*scene, "Button")->AddComponent<ScriptTestButton>();
    button->shown = false;
    game.engine.SetScene(std::move(scene));
    EXPECT_TRUE(game.DownTimes(Key::A, 0.5).empty());
    button->shown = true;
    // The change is made between frames, so the next frame is the first that can see it. The 0.2 s
    // count from there, not from the scene's start, which is already 0.5 s back.
    const double shownAt = game.Now() + kDt;
    EXPECT_THAT(game.DownTimes(Key::A, 0.5), ::testing::ElementsAre(Near(shownAt + 0.2)));

    Probe::counter = 2;
    EXPECT_TRUE(game.DownTimes(Key::B, 0.2).empty());
    Probe::counter = 3;
    const double counterAt = game.Now() + kDt;
    // Runs a single frame. With no `t`, the line fires in the frame where its condition first
    // holds, and the two lines after it are dealt with in that same frame, as the checks below
    // show.
    EXPECT_THAT(game.DownTimes(Key::B, kDt), ::testing::ElementsAre(Near(counterAt)));
    EXPECT_FALSE(game.In().GetKeyDown(Key::C)) << "a condition naming nothing is skipped, not fired";
    EXPECT_TRUE(game.In().GetKeyDown(Key::D)) << "and the line after it runs";
    const auto errors = game.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["line"], 3);
    EXPECT_NE(errors[0]["msg"].get<std::string>().find("NoSuchType"), std::string::npos);
}

TEST_F(InputScriptTest, LineNamingNothingIsTracedAndSkipped) {
    Game game(R"({"t": 0.1, "click": "Canvas/Gone"}
{"t": 0.2, "key": "e"})");
    game.engine.SetScene(game.NewScene(0));
    // The failed line costs no time: the next one still fires at its own 0.2.
    EXPECT_THAT(game.DownTimes(Key::E, 0.5), ::testing::ElementsAre(Near(0.2)));
    const auto errors = game.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["line"], 1);
    EXPECT_EQ(errors[0]["msg"], "no object 'Canvas/Gone'");
    EXPECT_THAT(errors[0]["t"].get<double>(), Near(0.1));
}

TEST_F(InputScriptTest, LinesNamingAnUnknownSceneAreTracedAndSkipped) {
    Game game(R"({"scene": 1, "t": 0.1, "key": "a"}
{"scene": 99, "t": 0.1, "key": "a"}
{"scene": 5, "t": 0.1, "key": "b"})",
              std::vector<int>{0, 5});
    game.engine.SetScene(game.NewScene(5));
    EXPECT_THAT(game.DownTimes(Key::B, 0.5), ::testing::ElementsAre(Near(0.1)));
    EXPECT_FALSE(game.In().GetKey(Key::A));
    const auto errors = game.Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0]["line"], 1);
    EXPECT_EQ(errors[0]["msg"], "no scene has build index 1");
    EXPECT_EQ(errors[1]["line"], 2);
    EXPECT_EQ(errors[1]["msg"], "no scene has build index 99");
}

// Canvas/Main/PlayButton, then phones 0..2 at x = 0, 10, 20 and an inactive one at 21.
struct ButtonScene {
    explicit ButtonScene(Engine& engine, std::optional<Vec3> player) {
        auto scene = std::make_unique<Scene>(engine.Context(), "buttons", 0);
        // The inner call creates Canvas first and Main becomes its child, which gives the path
        // `Canvas/Main/PlayButton`.
        SceneObject* main = scene->CreateObject("Main", scene->CreateObject("Canvas"));
        play = scene->CreateObject("PlayButton", main)->AddComponent<ScriptTestButton>();
        for (int i = 0; i < 3; ++i)
            phones.push_back(Phone(*scene, "Phone" + std::to_string(i), float(i) * 10.0f));
        // Has the same tag and component as the others but is inactive, so `tag:phone` matches
        // three objects and index 3 is out of range.
        Phone(*scene, "OffPhone", 21.0f)->Owner().SetActive(false);
        // Without a player there is no point to measure distance from, and a tag selector then
        // takes the first match.
        if (player) {
            SceneObject* p = scene->CreateObject("Player");
            p->SetTag("Player");
            p->GetTransform().SetPosition(*player);
        }
        engine.SetScene(std::move(scene));
    }
    static ScriptTestButton* Phone(Scene& scene, const std::string& name, float x) {
        SceneObject* o = scene.CreateObject(name);
        o->SetTag("phone");
        o->GetTransform().SetPosition({x, 0, 0});
        return o->AddComponent<ScriptTestButton>();
    }
    // Counts in the fixed order play button, phone 0, 1, 2, which the expected lists below follow.
    std::vector<int> Clicks() const {
        std::vector<int> c{play->clicks};
        for (auto* p : phones) c.push_back(p->clicks);
        return c;
    }
    ScriptTestButton* play = nullptr;
    std::vector<ScriptTestButton*> phones;
};

TEST_F(InputScriptTest, SelectorsPickTheirObject) {
    struct Case {
        std::string line;
        std::optional<Vec3> player;
        std::vector<int> clicks;  // play, phone 0, 1, 2
    };
    // Without an index the match nearest the player wins: from (9, 0, 1), phone 1 at x = 10 is
    // about 1.4 away and phone 0 about 9. An index counts matches in scene order and ignores
    // distance, so with the player at 19 index 1 still gives phone 1. For `has:ScriptTestButton`
    // the play button is match 0, which makes phone 2 match 3.
    const Case cases[] = {
        {R"({"click": "Canvas/Main/PlayButton"})", Vec3{19, 0, 0}, {1, 0, 0, 0}},
        {R"({"click": "tag:phone"})", Vec3{19, 0, 0}, {0, 0, 0, 1}},  // nearest active one
        {R"({"click": "tag:phone"})", Vec3{9, 0, 1}, {0, 0, 1, 0}},
        {R"({"click": "tag:phone"})", std::nullopt, {0, 1, 0, 0}},  // no player: the first
        {R"({"click": "tag:phone", "index": 1})", Vec3{19, 0, 0}, {0, 0, 1, 0}},
        {R"({"click": "has:ScriptTestButton", "index": 0})", Vec3{19, 0, 0}, {1, 0, 0, 0}},
        {R"({"click": "has:ScriptTestButton", "index": 3})", Vec3{0, 0, 0}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        Game game(c.line);
        ButtonScene scene(game.engine, c.player);
        // Two frames, while the line fires in the first, so a line that fired again would show up
        // as a second click.
        game.Run(0.1);
        EXPECT_EQ(scene.Clicks(), c.clicks) << c.line;
        EXPECT_TRUE(game.Errors().empty()) << game.trace.str();
    }
}

TEST_F(InputScriptTest, SelectorsThatMatchNothingAreErrors) {
    // Separates the ways a line can fail: a path, tag or component with no match, an unknown type,
    // an index past the last match, and an object that is found but cannot do what the line asks.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"click": "Canvas/Main/Quit"})", "no object 'Canvas/Main/Quit'"},
        {R"({"click": "tag:door"})", "no active object tagged 'door'"},
        {R"({"click": "has:Quiet"})", "no active object has a Quiet"},
        {R"({"click": "has:Unheard"})", "no component type 'Unheard'"},
        {R"({"click": "tag:phone", "index": 3})", "'tag:phone' index 3: only 3 match"},
        {R"({"click": "Canvas/Main"})", "click: 'Canvas/Main' has nothing to click"},
        {R"({"slider": "Canvas/Main/PlayButton", "value": 1})",
         "slider: 'Canvas/Main/PlayButton' is not a slider"},
        {R"({"click": "op:Probe.Ping"})", "click: no shown button calls Probe.Ping"},
    };
    for (const auto& [line, message] : cases) {
        Game game(line);
        ButtonScene scene(game.engine, Vec3{});
        game.Run(0.1);
        const auto errors = game.Errors();
        // Fatal because the next check reads the first error, which must exist.
        ASSERT_EQ(errors.size(), 1u) << line;
        EXPECT_EQ(errors[0]["msg"], message) << line;
        EXPECT_EQ(scene.Clicks(), std::vector<int>(4, 0)) << line;
    }
}

TEST_F(InputScriptTest, ClickByOperationTakesTheFirstShownButtonWithThatCall) {
    // The first line asks for argument 2. The play button has it but is hidden and phone 0 has
    // argument 3, so phone 1 is clicked. The second line gives no argument, so any call to the
    // operation will do and phone 0, the first shown, is clicked.
    Game game(R"({"click": "op:Probe.Pick", "arg": 2}
{"t": 0.1, "click": "op:Probe.Pick"}
{"t": 0.2, "click": "Canvas/Main/PlayButton"})");
    ButtonScene scene(game.engine, std::nullopt);
    const auto bind = [](ScriptTestButton* b, int arg) {
        // The argument is stored as text, while the script writes it as a number; the two have to
        // match as 2 and "2".
        b->onClick.Add(EventCall{nullptr, "Probe", "Pick", std::to_string(arg), nullptr});
    };
    scene.play->shown = false;
    bind(scene.play, 2);       // first in scene order, but hidden
    bind(scene.phones[0], 3);  // shown, other argument
    bind(scene.phones[1], 2);
    game.Run(0.3);
    EXPECT_EQ(scene.Clicks(), (std::vector<int>{0, 1, 1, 0}));
    const auto errors = game.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["line"], 3);
    // A path still finds a hidden button, but the click is refused and the count stays 0.
    EXPECT_EQ(errors[0]["msg"], "click: 'Canvas/Main/PlayButton' is not shown");
}

TEST_F(InputScriptTest, FocusLinesSendTheWindowsOwnFocusEvents) {
    Game game(R"({"t": 0.1, "focus": false}
{"t": 0.2, "focus": true})");
    game.engine.SetScene(game.NewScene(0));
    std::vector<std::pair<double, WindowEvent::Kind>> events;
    for (int i = 0; i < 6; ++i) {
        // Six frames reach 0.3, past both lines. Events are taken after each frame so that each
        // can be paired with the time it appeared.
        game.engine.Frame(kDt);
        for (const WindowEvent& e : game.module.State().TakeWindowEvents())
            events.emplace_back(game.Now(), e.kind);
    }
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].second, WindowEvent::Kind::FocusLost);
    EXPECT_EQ(events[1].second, WindowEvent::Kind::FocusGained);
    EXPECT_NEAR(events[1].first - events[0].first, 0.1, 1e-6);
}

TEST_F(InputScriptTest, SliderSetAndQuit) {
    // The first four lines have no time and run in the first frame. The fourth names a field the
    // button lacks and is the only error expected.
    Game game(R"({"slider": "Music", "value": 0.25}
{"set": "ScriptTestButton.clicks", "value": 7}
{"set": "Probe.counter", "value": 4}
{"set": "ScriptTestButton.nothing", "value": 1}
{"t": 0.1, "quit": true})");
    auto scene = game.NewScene(0);
    auto* slider = Object(*scene, "Music")->AddComponent<ScriptTestSlider>();
    auto* a = Object(*scene, "A")->AddComponent<ScriptTestButton>();
    auto* b = Object(*scene, "B")->AddComponent<ScriptTestButton>();
    game.engine.SetScene(std::move(scene));
    game.Run(0.2);
    EXPECT_FLOAT_EQ(slider->value, 0.25f);
    // Setting a component field writes it on every object that has the component, here both A and
    // B. `Probe.counter` is static and has a single value to write.
    EXPECT_EQ(a->clicks, 7);
    EXPECT_EQ(b->clicks, 7);
    EXPECT_EQ(Probe::counter, 4);
    // Frames go on after the quit line, so this also shows that the callback is not called again.
    EXPECT_EQ(game.quits, 1);
    const auto errors = game.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["line"], 4);
}

// The player as the game has it: a tagged object carrying its own placement.
class InputScriptPlayerTest : public InputScriptTest {
protected:
    // Places the player at z = -5, looking along +z at the keypad. With `placeable` false, `place`
    // stays null and only `playerTransform` may be used.
    void Build(Game& game, bool placeable) {
        auto scene = game.NewScene(0);
        SceneObject* player = Object(*scene, "Player", {0, 0, -5});
        player->SetTag("Player");
        if (placeable) place = player->AddComponent<ScriptTestPlaceable>();
        playerTransform = &player->GetTransform();
        Object(*scene, "Phone", {3, 1, 4})->SetTag("phone");
        Object(*scene, "Keypad", {0, 1, 0});
        Object(*scene, "Floor", {0, 0, 0});
        game.engine.SetScene(std::move(scene));
    }
    ScriptTestPlaceable* place = nullptr;
    Transform* playerTransform = nullptr;
};

TEST_F(InputScriptPlayerTest, TeleportPlacesThePlayer) {
    Game game(R"({"teleport": [1, 0, 5], "yaw": 90}
{"t": 0.1, "teleport": "tag:phone"})");
    Build(game, true);
    // One frame runs the first line only; the second is due at 0.1.
    game.Run(0.05);
    EXPECT_EQ(place->position, Vec3(1, 0, 5));
    EXPECT_EQ(place->yaw, 90.0f);
    EXPECT_EQ(place->pitch, std::nullopt);
    game.Run(0.1);
    EXPECT_EQ(place->places, 2);
    EXPECT_EQ(place->position, Vec3(3, 1, 4));
    // The second line gives no yaw, and the 90 from the first is not carried over.
    EXPECT_EQ(place->yaw, std::nullopt);
}

TEST_F(InputScriptPlayerTest, WithoutPlacementTheTransformIsSetDirectly) {
    // This player has no placement component, so position and yaw have to reach its transform
    // directly.
    Game game(R"({"teleport": [2, 0, 3], "yaw": 90})");
    Build(game, false);
    game.Run(0.05);
    EXPECT_EQ(playerTransform->Position(), Vec3(2, 0, 3));
    const Vec3 forward = playerTransform->Forward();
    EXPECT_NEAR(forward.x, 1.0f, 1e-5f) << "yaw 90 faces +X";
    EXPECT_NEAR(forward.z, 0.0f, 1e-5f);
}

TEST_F(InputScriptPlayerTest, FaceTurnsTheViewTowardTheObject) {
    struct Case {
        std::string target;
        float yaw, pitch;  // from the eye, 1 m above the player at (0, 0, -5)
    };
    // The eye is at (0, 1, -5). The keypad is straight ahead at the same height, so both angles
    // are 0. The phone is 3 to the side and 9 ahead, a yaw of about 18.4 degrees. The floor object
    // is 1 below and 5 ahead, a pitch of about 11.3 degrees, so a positive pitch looks down.
    const Case cases[] = {
        {"Keypad", 0.0f, 0.0f},
        {"tag:phone", std::atan2(3.0f, 9.0f) * kRadToDeg, 0.0f},
        {"Floor", 0.0f, std::atan2(1.0f, 5.0f) * kRadToDeg},  // below the eye: looks down
    };
    for (const Case& c : cases) {
        Game game(R"({"face": ")" + c.target + R"("})");
        Build(game, true);
        game.Run(0.05);
        EXPECT_EQ(place->position, Vec3(0, 0, -5)) << "face does not move the player";
        ASSERT_TRUE(place->yaw && place->pitch) << c.target;
        EXPECT_NEAR(*place->yaw, c.yaw, 1e-3f) << c.target;
        EXPECT_NEAR(*place->pitch, c.pitch, 1e-3f) << c.target;
    }
}

TEST_F(InputScriptPlayerTest, GotoStandsWithinReachInFrontOfTheObject) {
    Game game(R"({"goto": "Keypad"})");
    Build(game, true);
    game.Run(0.05);
    // This game has no physics, so the spot is pure geometry: 1.2 along the keypad's forward axis,
    // +z, from its position at the origin.
    EXPECT_NEAR(place->position.x, 0.0f, 1e-5f);
    EXPECT_NEAR(place->position.y, 0.0f, 1e-5f) << "at the player's own height";
    EXPECT_NEAR(place->position.z, 1.2f, 1e-5f) << "on the side the keypad faces, not the player's";
    ASSERT_TRUE(place->yaw && place->pitch);
    // Standing at z = 1.2 and looking back toward -z is a half turn. The pitch is 0 because the
    // eye, at height 1, is level with the keypad.
    EXPECT_NEAR(*place->yaw, 180.0f, 1e-4f);
    EXPECT_NEAR(*place->pitch, 0.0f, 1e-4f);
}

// With colliders, goto stands where the player could: on the floor, clear of walls, with nothing
// between the eye and the object. A keypad facing +z on a wall, the player behind that wall.
TEST_F(InputScriptTest, GotoStandsOnTheFloorInSightOfTheObjectOrSaysWhyNot) {
    struct Box {
        Vec3 position, size;
    };
    struct Case {
        const char* name;
        std::vector<Box> extra;
        bool placed;
    };
    // The pillar fills x from -0.3 to 0.3 and z from 0.9 to 1.5, covering the spot straight ahead.
    // The last case leaves a pocket 1.8 wide that ends at z = 0.6; even its far corners are only
    // about 1.06 from the keypad, short of the 1.2 at which goto stands in the other cases.
    const Case cases[] = {
        {"across the wall", {}, true},
        {"a pillar straight in front", {{{0, 1, 1.2f}, {0.6f, 2, 0.6f}}}, true},
        {"walled in",
         {{{0, 1, 0.7f}, {3, 2, 0.2f}}, {{1, 1, 0}, {0.2f, 2, 3}}, {{-1, 1, 0}, {0.2f, 2, 3}}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Physics is added here because the colliders take part only with it; the default builder
        // has input alone.
        Game game(R"({"goto": "Keypad"})", std::nullopt, EngineBuilder().Input().Physics());
        auto scene = game.NewScene(0);
        auto box = [&](const std::string& name, Box b) {
            SceneObject* o = Object(*scene, name, b.position);
            o->SetActive(false);  // a collider takes its shape when it joins
            o->AddComponent<BoxCollider>()->size = b.size;
            o->SetActive(true);
            return o;
        };
        // Centred half a metre down and 1 thick, so its top is at y = 0, the height where the
        // player is expected to stand.
        box("Floor", {{0, -0.5f, 0}, {40, 1, 40}});
        // Fills z from -0.4 to 0, between the player at -5 and the side the keypad faces. The
        // keypad box below fills z from 0 to 0.1, flush with the wall's front.
        box("Wall", {{0, 1, -0.2f}, {6, 2, 0.4f}});
        for (std::size_t i = 0; i < c.extra.size(); ++i) box("Extra" + std::to_string(i), c.extra[i]);
        box("Keypad", {{0, 1, 0.05f}, {0.3f, 0.4f, 0.1f}});  // seen when the ray meets it
        SceneObject* player = Object(*scene, "Player", {0, 0, -5});
        player->SetTag("Player");
        auto* place = player->AddComponent<ScriptTestPlaceable>();
        game.engine.SetScene(std::move(scene));
        game.Run(0.05);
        if (!c.placed) {
            // A goto that finds no spot leaves the player untouched instead of choosing a poor
            // one.
            EXPECT_EQ(place->places, 0);
            const auto errors = game.Errors();
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0]["msg"],
                      "goto: no walkable place within reach in front of 'Keypad' from which it can be seen");
            continue;
        }
        ASSERT_EQ(place->places, 1);
        const Vec3 at = place->position;
        EXPECT_NEAR(at.y, 0.0f, 1e-5f);
        // The distance is measured at eye height, 1 above the floor, to the keypad's centre. Any
        // direction is accepted, since the pillar case has to step aside.
        EXPECT_NEAR(Distance({at.x, 1, at.z}, {0, 1, 0.05f}), 1.2f, 1e-3f);
        EXPECT_GT(at.z, 0.5f) << "on the keypad's side of the wall";
        // The walled-in case has already left the loop, so the only case here with extra boxes is
        // the pillar.
        if (!c.extra.empty()) {
            EXPECT_GT(std::abs(at.x), 0.5f) << "beside the pillar";
        }
        EXPECT_TRUE(game.Errors().empty());
    }
}

TEST_F(InputScriptTest, PlayerFormsNeedAPlayer) {
    Game game(R"({"teleport": [1, 0, 5]}
{"face": "Thing"}
{"goto": "Thing"})");
    auto scene = game.NewScene(0);
    Object(*scene, "Thing");
    game.engine.SetScene(std::move(scene));
    game.Run(0.05);
    const auto errors = game.Errors();
    ASSERT_EQ(errors.size(), 3u);
    // `Thing` exists, so the missing player is the only cause. All three lines are due in the
    // first frame, and each reports its own error without stopping the next.
    for (const Json& e : errors) EXPECT_EQ(e["msg"], "no active object tagged 'Player'");
}

}  // namespace
}  // namespace nc::test
