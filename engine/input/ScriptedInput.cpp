// Input scripts: parsing every line up front, then firing them in order against the running game.
#include "engine/input/ScriptedInput.h"

#include "engine/core/Engine.h"
#include "engine/core/Harness.h"
#include "engine/core/Log.h"
#include "engine/core/Schema.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputCodecs.h"
#include "engine/input/ScriptTargets.h"
#include "engine/input/SessionRecorder.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace nc {
namespace {

// Turns a text of one JSON object per line into Line records and plays them as an input device.
// Parse checks the whole text before anything runs, so a malformed line yields no script at all.
// Poll then runs each frame: it releases holds that are due, fires lines in order from next_ until
// one has to wait, and feeds held moves, looks and drags again. What a line presses lives on as a
// Hold until its release time. Trouble met while running is reported with the line's number, and
// the script goes on.
constexpr float kReach = 1.2f;            // how far in front of an object goto places the player
constexpr int kGotoTurns = 8;             // goto tries 8 turns each way from the front, to behind it
constexpr float kBodyRadius = 0.25f;      // room the player's head and shoulders need
constexpr float kStepHeight = 0.3f;       // a floor this much higher or lower is another level
constexpr float kGroundSearch = 1.5f;     // how far under the feet a floor is looked for
constexpr float kWalkableNormalY = 0.7f;  // floors up to about 45 degrees are walkable
constexpr float kSightSlack = 0.05f;      // a hit this close to the object's centre is the object
constexpr double kTimeSlack = 1e-6;       // frame times summed in floating point land a hair early
constexpr const char* kPlayerTag = "Player";

// Names a scene object in one of three ways. The index is not part of the text; it comes from the
// line's own "index" key, and without it Target chooses by distance to the player.
struct Selector {
    enum class Kind { Path, Tag, Has } kind = Kind::Path;
    std::string name;
    std::optional<int> index;
    std::string Text() const {
        const char* prefix = kind == Kind::Tag ? "tag:" : kind == Kind::Has ? "has:" : "";
        return prefix + name;
    }
};

enum class Form {
    Key,
    Mouse,
    Touch,
    Move,
    Look,
    Sprint,
    Jump,
    Interact,
    Click,
    ClickOp,
    Slider,
    Teleport,
    TeleportTo,
    Face,
    Goto,
    Set,
    Focus,
    Quit
};

// Text made of nothing but blanks gives an empty string. The carriage return is in the set, so an
// empty line of a file with CRLF endings also counts as blank in Parse.
std::string Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last - first + 1));
}

// Numbers from float fields compare with a little slack: 0.1f written out is not 0.1.
bool JsonEquals(const Json& a, const Json& b) {
    if (a.is_number() && b.is_number()) {
        const double x = a.get<double>(), y = b.get<double>();
        // The slack is 1e-5 for values up to 1 and grows with the larger value beyond that: at
        // 2000 it is 0.02. A float's 0.1 read as a double is off by about 1.5e-9 and so still
        // matches.
        return std::fabs(x - y) <= 1e-5 * std::max({1.0, std::fabs(x), std::fabs(y)});
    }
    // Arrays go element by element so that the slack reaches the numbers inside them, as in a
    // vector. Objects fall through to the plain comparison, where numbers have to match exactly.
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!JsonEquals(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

// Decides a "when" that gives no value to compare with. Zero, null and an empty array or object do
// not hold.
bool Truthy(const Json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0.0;
    if (v.is_string() || v.is_array() || v.is_object()) return !v.empty();
    return false;
}

float YawToward(Vec3 from, Vec3 to) {
    // The x difference comes first, so yaw 0 faces along +z and a target straight along +x gives
    // atan2(1, 0), which is 90 degrees. Height plays no part.
    return std::atan2(to.x - from.x, to.z - from.z) * kRadToDeg;
}

// Positive pitch looks down.
float PitchToward(Vec3 from, Vec3 to) {
    const Vec3 d = to - from;
    // Height is negated to make down positive: a target 1 below and 1 ahead gives atan2(1, 1), 45
    // degrees. The flat distance is never negative, which keeps the result between -90 and 90.
    return std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kRadToDeg;
}

}  // namespace

// One parsed script line, ready to fire. Which fields mean something depends on the form, and a
// line with a frame uses only that and its device event. It keeps its own values, because the JSON
// document it was read from is gone once Parse moves to the next line.
struct ScriptedInput::Line {
    int number = 0;
    // Seconds after the scene's activation or, with a "when", after the condition was first seen
    // to hold. It does not count from the previous line.
    double t = 0.0;
    std::optional<int> scene;
    std::optional<std::string> whenKey;
    std::optional<Json> whenValue;  // absent: the key must be truthy
    Form form = Form::Key;
    Key key = Key::A;
    MouseButton mouse = MouseButton::Left;
    Vec2 vec{};
    std::optional<Vec2> to;  // a touch that drags there over its hold
    Vec3 position{};
    float hold = 0.0f;  // seconds held after the press; 0 holds for one frame
    std::optional<float> yaw;
    Selector selector;
    std::string opType, opName;
    std::optional<Json> arg;
    std::string setKey;
    Json value;
    bool focused = true;
    std::optional<std::int64_t> frame;  // a recorded device line fires in the poll of this frame
    DeviceEvent device;
};

// Something pressed or applied that has yet to end. Fire fills it, ApplyHeldActions feeds it each
// frame, and ReleaseDueHolds ends and removes it.
struct ScriptedInput::Hold {
    Form form = Form::Key;
    int id = 0;  // the key, mouse button or action
    std::int64_t touchId = 0;
    Vec2 vec{};
    // The last place sent for a touch; a drag updates it as it moves.
    Vec2 position{};
    std::optional<Vec2> from, to;  // a drag's ends
    double pressedAt = 0.0;
    double releaseAt = 0.0;
    std::int64_t firedFrame = 0;
    // Move and look leave both ids at 0, so a second move matches the first whatever its
    // direction. Touches each get an id of their own and so do not match one another.
    bool SameTarget(const Hold& o) const { return form == o.form && id == o.id && touchId == o.touchId; }
};

namespace {

// A number of seconds, at least 0 and within a float's range (a hold is kept as a float).
struct Seconds {
    double value = 0.0;
};

// The action keys that take no value but true.
struct True {};

}  // namespace

template <>
struct Codec<Seconds> {
    // Passing the float conversion first is what lets ReadHold narrow the value later without
    // leaving a float's range.
    static bool Read(const Json& j, Seconds& v, const ParseContext&, std::string& e) {
        float seconds = 0.0f;
        if (!JsonToFloat(j, seconds) || seconds < 0.0f) {
            e = ErrorText("got " + DescribeValue(j), "a number of seconds, at least 0");
            return false;
        }
        // Read again as a double, because "t" is compared with the engine's double clock and a
        // float would already have rounded a value such as 0.1.
        v.value = j.get<double>();
        return true;
    }
};

template <>
struct Codec<True> {
    // False is refused rather than taken as a release: a press ends through its "hold" alone.
    static bool Read(const Json& j, True&, const ParseContext&, std::string& e) {
        if (j == Json(true)) return true;
        e = ErrorText("got " + DescribeValue(j), "true");
        return false;
    }
};

// A path, "tag:NAME" or "has:Type".
template <>
struct Codec<Selector> {
    // Splits off the prefix: "tag:Door" becomes kind Tag with the name "Door", and text with
    // neither prefix is a path as it stands. The index stays unset here, for ReadSelector to fill.
    static bool Read(const Json& j, Selector& s, const ParseContext&, std::string& e) {
        if (!j.is_string() || j.get_ref<const std::string&>().empty()) {
            e = ErrorText("got " + DescribeValue(j), "an object: a path, \"tag:NAME\" or \"has:Type\"");
            return false;
        }
        const std::string& text = j.get_ref<const std::string&>();
        if (text.starts_with("tag:"))
            s = {Selector::Kind::Tag, text.substr(4), {}};
        else if (text.starts_with("has:"))
            s = {Selector::Kind::Has, text.substr(4), {}};
        else
            s = {Selector::Kind::Path, text, {}};
        // Only a bare "tag:" or "has:" can get here without a name, since empty text was refused
        // above.
        if (!s.name.empty()) return true;
        e = ErrorText("got " + DescribeValue(j), "a selector that names an object");
        return false;
    }
};

namespace {
// "Type.field" or "Type.field == VALUE".
struct Condition {
    std::string key;
    std::optional<Json> value;  // absent: the key must be truthy
};
}  // namespace

template <>
struct Codec<Condition> {
    // Splits at the first "==": in "Type.field == 3" it stands at position 11, so the key is
    // trimmed to "Type.field" and the rest, from position 13, to "3". The right side is parsed as
    // JSON, so a text to compare with needs its own quotes inside the string.
    static bool Read(const Json& j, Condition& c, const ParseContext&, std::string& e) {
        if (!j.is_string()) {
            e = ErrorText("got " + DescribeValue(j), "a string: \"Type.field\" or \"Type.field == VALUE\"");
            return false;
        }
        const std::string& text = j.get_ref<const std::string&>();
        const auto eq = text.find("==");
        // Without "==" the position is npos and substr takes the whole text as the key.
        c.key = Trim(std::string_view(text).substr(0, eq));
        // A space inside the key also catches a single "=": "Type.field = 3" has no "==", and
        // would otherwise pass as one long name to test for truth.
        if (c.key.empty() || c.key.find(' ') != std::string::npos) {
            e = ErrorText("got " + DescribeValue(j), "a field or static name first, such as \"Type.field\"");
            return false;
        }
        if (eq == std::string::npos) return true;
        const std::string valueText = Trim(std::string_view(text).substr(eq + 2));
        JsonDocument value;
        std::string why;
        if (!value.Parse(valueText, "'when'", why)) {
            e = ErrorText("'when' compares with '" + valueText + "'", "a JSON value after '=='");
            return false;
        }
        c.value = value.Root();
        return true;
    }
};

namespace {

// Every key a script line may give. A line names one action; each action takes only some of the
// options, and checks its values beyond their types.
struct LineKeys {
    // Each field is optional, so that a key left out can be told from one given a default-like
    // value such as 0 or false. The schema reader checks types against this record; which keys may
    // stand together is settled afterwards by LineReader.
    NC_RECORD(LineKeys)
    NC_FIELD(std::optional<Seconds>, t);
    NC_FIELD(std::optional<int>, scene);
    NC_FIELD(std::optional<Condition>, when);
    // The actions.
    NC_FIELD(std::optional<Key>, key);
    NC_FIELD(std::optional<MouseButton>, mouse);
    NC_FIELD(std::optional<Vec2>, touch);
    NC_FIELD(std::optional<Vec2>, move);
    NC_FIELD(std::optional<Vec2>, look);
    NC_FIELD(std::optional<True>, sprint);
    NC_FIELD(std::optional<True>, jump);
    NC_FIELD(std::optional<True>, interact);
    NC_FIELD(std::optional<Selector>, click);
    NC_FIELD(std::optional<Selector>, slider);
    // Kept as written JSON because two shapes are allowed; ReadTeleport decides between them.
    NC_FIELD(std::optional<WrittenValue>, teleport);  // [x, y, z] or a selector
    NC_FIELD(std::optional<Selector>, face);
    // The field needs another name than its key, as goto is a reserved word in C++.
    NC_FIELD_KEY(std::optional<Selector>, goTo, "goto");
    NC_FIELD(std::optional<std::string>, set);
    NC_FIELD(std::optional<bool>, focus);
    NC_FIELD(std::optional<True>, quit);
    // The options.
    NC_FIELD(std::optional<Seconds>, hold);
    NC_FIELD(std::optional<Vec2>, to);
    NC_FIELD(std::optional<int>, index);
    NC_FIELD(std::optional<WrittenValue>, arg);
    NC_FIELD(std::optional<WrittenValue>, value);
    NC_FIELD(std::optional<float>, yaw);
};

// The edges count as on screen: 0 and 1 are both accepted.
bool OnScreen(Vec2 p) {
    return p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1;
}

// Turns a line's keys into the line, with the checks of its action.
class LineReader {
public:
    // Stores references only, so the schema reader with its document, the keys and the line must
    // all outlive this object. ReadLine uses it as a temporary within one expression.
    LineReader(SchemaReader& reader, const LineKeys& keys, ScriptedInput::Line& line)
        : reader_(reader), j_(reader.Document().Root()), keys_(keys), line_(line) {}

    // Goes over the keys twice, because the options can come before the action that allows them.
    // The first pass finds the single action; the second refuses keys that action does not take.
    // With {"t": 1, "key": "e", "yaw": 90} the action is "key", and "yaw" then fails as unknown
    // for it.
    bool Read() {
        const FormKind* form = nullptr;
        for (const auto& [name, value] : j_.items()) {
            const FormKind* named = FindForm(name);
            if (!named) continue;
            if (form)
                return reader_.Fail(
                    top_ / name, std::string("more than one action: '") + form->name + "' and '" + name + "'",
                    "one action a line");
            form = named;
        }
        if (!form) return reader_.Fail(top_, "no action", "one of " + FormNames());
        for (const auto& [name, value] : j_.items()) {
            const bool known =
                name == "t" || name == "scene" || name == "when" || name == form->name ||
                std::find(form->options.begin(), form->options.end(), name) != form->options.end();
            if (!known)
                return reader_.Fail(top_ / name, "unknown key '" + name + "' for '" + form->name + "'",
                                    std::string("a key that '") + form->name + "' takes");
        }
        // Set before the action's reader runs, since ReadClick and ReadTeleport may replace it
        // with a narrower form.
        line_.form = form->form;
        // An action's reader dereferences its own optional key without asking, so it may only be
        // called for the form whose key the line gave.
        return ReadTiming() && (this->*form->read)();
    }

private:
    // Each action's key, the options it takes besides "t", "scene" and "when", and its reader.
    // click and teleport refine their form from the value.
    struct FormKind {
        const char* name;
        Form form;
        std::vector<std::string> options;
        bool (LineReader::*read)();
    };
    // The table that ties an action's key to its form, options and reader. A new action needs a
    // row here, a field in LineKeys, a Form value and a case in Fire; a new option needs its
    // LineKeys field and a place in the rows that take it.
    static const std::vector<FormKind>& Forms() {
        static const std::vector<FormKind> forms = {
            {"key", Form::Key, {"hold"}, &LineReader::ReadKey},
            {"mouse", Form::Mouse, {"hold"}, &LineReader::ReadMouse},
            {"touch", Form::Touch, {"hold", "to"}, &LineReader::ReadTouch},
            {"move", Form::Move, {"hold"}, &LineReader::ReadMove},
            {"look", Form::Look, {"hold"}, &LineReader::ReadLook},
            {"sprint", Form::Sprint, {"hold"}, &LineReader::ReadHold},
            {"jump", Form::Jump, {"hold"}, &LineReader::ReadHold},
            {"interact", Form::Interact, {"hold"}, &LineReader::ReadHold},
            {"click", Form::Click, {"index", "arg"}, &LineReader::ReadClick},
            {"slider", Form::Slider, {"index", "value"}, &LineReader::ReadSlider},
            {"teleport", Form::Teleport, {"index", "yaw"}, &LineReader::ReadTeleport},
            {"face", Form::Face, {"index"}, &LineReader::ReadFace},
            {"goto", Form::Goto, {"index"}, &LineReader::ReadGoto},
            {"set", Form::Set, {"value"}, &LineReader::ReadSet},
            {"focus", Form::Focus, {}, &LineReader::ReadFocus},
            {"quit", Form::Quit, {}, &LineReader::ReadNothing},
        };
        return forms;
    }
    static const FormKind* FindForm(const std::string& name) {
        for (const FormKind& s : Forms())
            if (name == s.name) return &s;
        return nullptr;
    }
    static std::string FormNames() {
        std::string names;
        for (const FormKind& s : Forms()) names += (names.empty() ? "" : ", ") + std::string(s.name);
        return names;
    }

    // Without "t" the line keeps 0 and is due as soon as its scene or condition allows. Only the
    // lower bound of the scene can be checked here; whether such a scene exists is left to Ready,
    // at run time.
    bool ReadTiming() {
        if (keys_.t) line_.t = keys_.t->value;
        if (keys_.scene && !reader_.Expect(*keys_.scene >= 0, top_ / "scene", "a build index, at least 0"))
            return false;
        line_.scene = keys_.scene;
        if (keys_.when) {
            line_.whenKey = keys_.when->key;
            line_.whenValue = keys_.when->value;
        }
        return true;
    }

    bool ReadNothing() { return true; }
    // Shared by the actions that stay pressed. Without "hold" the line keeps 0, which
    // ReleaseDueHolds turns into one frame.
    bool ReadHold() {
        if (keys_.hold) line_.hold = static_cast<float>(keys_.hold->value);
        return true;
    }
    bool ReadKey() {
        line_.key = *keys_.key;
        return ReadHold();
    }
    bool ReadMouse() {
        line_.mouse = *keys_.mouse;
        return ReadHold();
    }
    bool ReadMove() {
        line_.vec = *keys_.move;
        return ReadHold();
    }
    bool ReadLook() {
        line_.vec = *keys_.look;
        return ReadHold();
    }
    bool ReadTouch() {
        line_.vec = *keys_.touch;
        line_.to = keys_.to;
        // The checks are chained so that the first one to fail leaves its message and the later
        // ones do not run.
        return reader_.Expect(OnScreen(line_.vec), top_ / "touch",
                              "a normalised screen position: both values in 0..1") &&
               reader_.Expect(
                   !line_.to || OnScreen(*line_.to), top_ / "to",
                   "where the touch drags to: a normalised screen position [x, y], both in 0..1") &&
               ReadHold();
    }
    bool ReadFocus() {
        line_.focused = *keys_.focus;
        return true;
    }

    // The index is set after the selector is copied, as the copy would otherwise overwrite it with
    // the empty one from the codec.
    bool ReadSelector(const Selector& selector) {
        line_.selector = selector;
        if (keys_.index && !reader_.Expect(*keys_.index >= 0, top_ / "index", "an integer, at least 0"))
            return false;
        line_.selector.index = keys_.index;
        return true;
    }
    bool ReadFace() { return ReadSelector(*keys_.face); }
    bool ReadGoto() { return ReadSelector(*keys_.goTo); }

    bool ReadSlider() {
        if (!keys_.value) return reader_.Fail(top_, "missing key 'value'", "a number 'value' for 'slider'");
        float value = 0.0f;
        if (!reader_.Expect(JsonToFloat(keys_.value->json, value), top_ / "value",
                            "a number 'value' for 'slider'"))
            return false;
        // The float above serves only as the check. The JSON is what is kept, in the field that
        // "set" uses too, and Slide converts it when the line fires.
        line_.value = keys_.value->json;
        return ReadSelector(*keys_.slider);
    }

    // The value may be any JSON here. Whether it suits the field is found out by Harness::Set when
    // the line fires, and reported then.
    bool ReadSet() {
        if (!reader_.Expect(!keys_.set->empty(), top_ / "set", "a field or static name: \"Type.field\""))
            return false;
        if (!keys_.value) return reader_.Fail(top_, "missing key 'value'", "a 'value' for 'set'");
        line_.setKey = *keys_.set;
        line_.value = keys_.value->json;
        return true;
    }

    bool ReadClick() {
        const std::string& text = keys_.click->name;
        // The kind is tested as well as the text, because "tag:op:x" also leaves a name that
        // starts with "op:" and yet means a tag.
        if (keys_.click->kind != Selector::Kind::Path || !text.starts_with("op:")) {
            if (keys_.arg)
                return reader_.Fail(top_ / "arg", "an argument for a click on an object",
                                    "an \"op:\" click for an argument");
            return ReadSelector(*keys_.click);
        }
        line_.form = Form::ClickOp;
        const std::string op = text.substr(3);
        // Splits at the first dot: "op:Door.Open" gives the type "Door" and the operation "Open".
        // A dot at either end, as in "op:.Open" or "op:Door.", would leave one of them empty and
        // is refused.
        const auto dot = op.find('.');
        if (!reader_.Expect(dot != std::string::npos && dot != 0 && dot + 1 != op.size(), top_ / "click",
                            "an operation \"op:Type.Operation\""))
            return false;
        if (keys_.index)
            return reader_.Fail(top_ / "index", "an index for an \"op:\" click",
                                "no index: an \"op:\" click takes the first shown button");
        line_.opType = op.substr(0, dot);
        line_.opName = op.substr(dot + 1);
        if (keys_.arg) line_.arg = keys_.arg->json;
        return true;
    }

    bool ReadTeleport() {
        // Taken before the two shapes part, since "yaw" is allowed with a position and with a
        // selector alike.
        line_.yaw = keys_.yaw;
        const Json& to = keys_.teleport->json;
        // A string is read as a selector, under the same rules as the other actions' selectors;
        // anything else has to be a position.
        if (to.is_string()) {
            line_.form = Form::TeleportTo;
            Selector selector;
            return reader_.Read(to, top_ / "teleport", selector) && ReadSelector(selector);
        }
        std::string why;
        if (!reader_.Expect(Codec<Vec3>::Read(to, line_.position, {}, why), top_ / "teleport",
                            "[x, y, z] or an object selector"))
            return false;
        if (keys_.index)
            return reader_.Fail(top_ / "index", "an index for a position", "an object selector for 'index'");
        return true;
    }

    SchemaReader& reader_;
    const Json& j_;
    const JsonPath top_;
    const LineKeys& keys_;
    ScriptedInput::Line& line_;
};
// Collects the objects a selector stands for, in the order the scene visits them. An empty result
// comes with an error text, which Target relies on for its report. Tags and component types match
// active objects only, while a path is handed to the scene's own lookup without that test here.
std::vector<SceneObject*> Matches(const Selector& s, Scene& scene, std::string& error) {
    std::vector<SceneObject*> found;
    switch (s.kind) {
        case Selector::Kind::Path:
            if (SceneObject* o = scene.Find(s.name))
                found.push_back(o);
            else
                error = "no object '" + s.name + "'";
            return found;
        case Selector::Kind::Tag:
            scene.ForEachObject([&](SceneObject& o) {
                if (o.ActiveInHierarchy() && o.CompareTag(s.name)) found.push_back(&o);
            });
            if (found.empty()) error = "no active object tagged '" + s.name + "'";
            return found;
        case Selector::Kind::Has: {
            const TypeInfo* type = Registry::FindType(s.name);
            // An unknown type gets its own message, so that a misspelt name is not mistaken for a
            // scene that merely lacks such an object.
            if (!type) {
                error = "no component type '" + s.name + "'";
                return found;
            }
            scene.ForEachObject([&](SceneObject& o) {
                if (o.ActiveInHierarchy() && o.GetComponent(*type)) found.push_back(&o);
            });
            if (found.empty()) error = "no active object has a " + s.name;
            return found;
        }
    }
    return found;
}

SceneObject* FindPlayer(Scene& scene) {
    SceneObject* player = nullptr;
    scene.ForEachObject([&](SceneObject& o) {
        // The walk does not stop at a match, so the test for an earlier one is what makes the
        // first active object win.
        if (!player && o.ActiveInHierarchy() && o.CompareTag(kPlayerTag)) player = &o;
    });
    return player;
}

// Prefers the player's own placement, which knows about its mover and camera. Without it the
// transform is set directly: a missing yaw keeps the rotation, a given one replaces all of it, and
// the pitch is dropped.
void PlacePlayer(SceneObject& player, Vec3 position, std::optional<float> yaw, std::optional<float> pitch) {
    if (auto* placeable = player.GetComponent<ScriptPlaceable>()) {
        placeable->ScriptPlace(position, yaw, pitch);
        return;
    }
    Transform& t = player.GetTransform();
    t.SetPosition(position);
    if (yaw) t.SetRotation(Quat::Euler(0.0f, *yaw, 0.0f));
}

// Takes the position as a parameter rather than the player's own, so that a place can be judged
// before the player is moved there. Without a ScriptPlaceable the eye is the position itself.
Vec3 EyeOf(const SceneObject& player, Vec3 position) {
    const auto* placeable = player.GetComponent<ScriptPlaceable>();
    return position + Vec3::Up() * (placeable ? placeable->ScriptEyeHeight() : 0.0f);
}

// Climbs the parents from the object, which counts as within itself. A null object gives false.
bool IsWithin(const SceneObject* object, const SceneObject& root) {
    for (; object; object = object->Parent())
        if (object == &root) return true;
    return false;
}

// The ground under an eye, within a storey's drop: its height, when it is a floor one can walk
// on and not a wall or a slope.
std::optional<float> GroundUnder(const PhysicsWorld& world, Vec3 eye, float eyeHeight) {
    RaycastHit hit;
    // The ray starts at the eye and must pass the feet before it searches below them: with an eye
    // height of 1.6 it is 3.1 long. Only the nearest hit is judged, so a steep surface on the way
    // hides a good floor beneath it.
    if (!world.RayCast(eye, -Vec3::Up(), eyeHeight + kGroundSearch, hit) || hit.normal.y < kWalkableNormalY)
        return std::nullopt;
    return hit.point.y;
}

// Whether the player could stand at `at` and see `target` from there: a floor at the height of
// the one under the player now, no wall where the body would be, and nothing between the eye and
// the object but the object itself.
bool CanStandAndSee(const PhysicsWorld& world, const SceneObject& player, const SceneObject& target, Vec3 at,
                    std::optional<float> floorNow) {
    const Vec3 eye = EyeOf(player, at);
    const float eyeHeight = eye.y - at.y;
    const std::optional<float> floor = GroundUnder(world, eye, eyeHeight);
    // With floors at 0 now and 0.25 there the place passes, while 0.4 is refused as another level.
    // When no floor was found under the player now, there is nothing to compare and any walkable
    // floor will do.
    if (!floor || (floorNow && std::abs(*floor - *floorNow) > kStepHeight)) return false;
    // Looks for obstacles around the eye only. Colliders of the player and of the target are
    // excused, because the player is about to leave its place and the target may reach close to
    // the standing point.
    for (const Collider* c : world.OverlapSphere(eye, kBodyRadius))
        if (!IsWithin(&c->Owner(), player) && !IsWithin(&c->Owner(), target)) return false;
    const Vec3 goal = target.GetTransform().Position();
    RaycastHit hit;
    // Four ways to count as seen: nothing is hit, the hit belongs to the target, the target is a
    // part of the object hit, or the hit lies close to the target's centre. With the centre 2.0
    // away, a foreign hit at 1.97 passes and one at 1.9 blocks.
    return !world.RayCast(eye, goal - eye, Distance(eye, goal), hit) ||
           IsWithin(&hit.collider->Owner(), target) || IsWithin(&target, hit.collider->Owner()) ||
           hit.distance > Distance(eye, goal) - kSightSlack;
}

// Where goto puts the player, at its own height; none when the object cannot be reached. Without
// a collision world (a test's bare scene) the place straight in front is taken as it is.
std::optional<Vec3> StandingPlace(const PhysicsWorld* world, const SceneObject& player,
                                  const SceneObject& target) {
    const Vec3 from = player.GetTransform().Position();
    const Vec3 goal = target.GetTransform().Position();
    Vec3 front = target.GetTransform().Forward();
    // Flattened so that a tilted object does not send the player up or down, and so that kReach is
    // measured along the ground.
    front = {front.x, 0.0f, front.z};
    if (front.LengthSquared() < 1e-6f) {  // facing straight up or down: toward the player
        front = {from.x - goal.x, 0.0f, from.z - goal.z};
        // The player stands straight above or below as well, so no direction can be derived and a
        // fixed one is used; normalising a zero vector would give nothing usable.
        if (front.LengthSquared() < 1e-6f) front = -Vec3::Forward();
    }
    front = front.Normalized();
    const std::optional<float> floorNow =
        world ? GroundUnder(*world, EyeOf(player, from), EyeOf(player, from).y - from.y) : std::nullopt;
    // Straight out first, then turning away from the front a step at a time, each side in turn.
    for (int step = 0; step <= kGotoTurns; ++step)
        for (int side : {1, -1}) {
            if (step == 0 && side < 0) continue;
            // Each step is 180 / 8 = 22.5 degrees, so the places tried lie at 0, 22.5, -22.5, 45,
            // -45 and so on up to behind the object. The first that passes is returned, which
            // makes it the one turned least.
            const Quat turn = Quat::Euler(0.0f, static_cast<float>(side * step) * 180.0f / kGotoTurns, 0.0f);
            const Vec3 flat = goal + (turn * front) * kReach;
            // The height is the player's own and not the target's, so an object hung on a wall
            // does not lift the player off the floor.
            const Vec3 at{flat.x, from.y, flat.z};
            if (!world || CanStandAndSee(*world, player, target, at, floorNow)) return at;
        }
    return std::nullopt;
}

}  // namespace

namespace {

// One line of the script, by what it holds: a recorded line (its frame "f" first) or a script line.
// False with the reader's message; `frameLength` tells a recorded frame's length from a line to fire.
bool ReadLine(SchemaReader& reader, ScriptedInput::Line& line, std::vector<double>& frameTimes,
              bool& frameLength) {
    const Json& j = reader.Document().Root();
    const JsonPath top;
    // The key "f" alone marks a recorded line, so one text can mix recorded and script lines.
    if (!j.is_object() || !j.contains("f")) {
        LineKeys keys;
        return reader.Read(j, top, keys) && LineReader(reader, keys, line).Read();
    }
    RecordedLine recorded;
    if (!ReadRecordedLine(reader, j, top, recorded)) return false;
    frameLength = recorded.frameLength.has_value();
    if (!frameLength) {
        line.frame = recorded.frame;
        line.device = recorded.event;
        return true;
    }
    // FrameTime finds a length by its place in the vector, so the lengths must come without gap or
    // repeat: with two stored, the next has to be for frame 3.
    if (recorded.frame != static_cast<std::int64_t>(frameTimes.size()) + 1)
        return reader.Fail(
            top / "f", "frame lengths out of order at frame " + std::to_string(recorded.frame),
            "frame " + std::to_string(frameTimes.size() + 1) + ", as they follow one another from frame 1");
    frameTimes.push_back(*recorded.frameLength);
    return true;
}

}  // namespace

std::unique_ptr<ScriptedInput> ScriptedInput::Load(const std::filesystem::path& file, std::string& error) {
    // 16 shifted left by 20 is 16 MiB, 16,777,216 bytes.
    constexpr std::size_t kMaxScriptBytes = 16u << 20;
    std::string text;
    if (!ReadTextFile(file, file.string(), kMaxScriptBytes, text, error)) return nullptr;
    return Parse(text, file.string(), error);
}

// Reads line by line, so an object cannot spread over several lines. The first fault ends the
// parse with a null result and its message in error. Blank lines are passed over but still
// counted, which keeps the numbers in messages equal to those in the file. A text without lines
// gives a script that does nothing.
std::unique_ptr<ScriptedInput> ScriptedInput::Parse(std::string_view text, const std::string& fileName,
                                                    std::string& error) {
    std::vector<Line> lines;
    std::vector<double> frameTimes;
    std::istringstream in{std::string(text)};
    std::string raw;
    for (int number = 1; std::getline(in, raw); ++number) {
        if (Trim(raw).empty()) continue;
        Line line;
        line.number = number;
        JsonDocument doc;
        if (!doc.Parse(raw, fileName, error, {}, number)) return nullptr;
        SchemaReader reader(doc);
        bool frameLength = false;
        if (!ReadLine(reader, line, frameTimes, frameLength)) {
            error = reader.Error();
            return nullptr;
        }
        // A frame's length is data for FrameTime and not an event, so it does not enter the queue
        // that Poll works through.
        if (!frameLength) lines.push_back(std::move(line));
    }
    return std::unique_ptr<ScriptedInput>(
        new ScriptedInput(fileName, std::move(lines), std::move(frameTimes)));
}

ScriptedInput::ScriptedInput(std::string fileName, std::vector<Line> lines, std::vector<double> frameTimes)
    : fileName_(std::move(fileName)), lines_(std::move(lines)), frameTimes_(std::move(frameTimes)) {}

// Frames count from 1, so frame 1 is element 0. Outside the recorded range, and for a script
// without recorded lengths, there is no answer.
std::optional<double> ScriptedInput::FrameTime(std::int64_t frame) const {
    if (frame < 1 || frame > static_cast<std::int64_t>(frameTimes_.size())) return std::nullopt;
    return frameTimes_[static_cast<std::size_t>(frame - 1)];
}
// Defaulted here because Line and Hold are complete only in this file, and destroying vectors of
// them needs the full types.
ScriptedInput::~ScriptedInput() = default;

// The order matters. The activation is noted first, because Ready measures from it. Holds are
// released before lines fire, so a key whose hold ends now goes up before a line presses it again.
// Held actions come last, so a move fired in this poll already counts this frame.
void ScriptedInput::Poll(InputFeed& feed, Engine& engine) {
    // The feed is a local of the input stage, so this pointer is good only during the call; the
    // helpers that write through it must be reached from Poll.
    feed_ = &feed;
    engine_ = &engine;
    TrackActivation();
    ReleaseDueHolds();
    Scene* scene = engine.ActiveScene();
    while (next_ < lines_.size()) {
        const Line& line = lines_[next_];
        const Readiness readiness = Ready(line, scene);
        // Stops at the first line that has to wait, so a later line does not overtake it even if
        // its own time has come. Several lines that are due can fire in the same frame.
        if (readiness == Readiness::Wait) break;
        if (readiness == Readiness::Fire) Fire(line, *scene);
        // A skipped line moves this time on just as a fired one does, but a dropped line does not;
        // Ready uses it to tell an old visit to a scene from a new one.
        if (readiness != Readiness::Drop) lastFiredAt_ = engine_->Context().time.time;
        // The remembered moment belongs to the line just finished; left in place, it would let the
        // next line's "when" pass unread.
        conditionSince_.reset();
        ++next_;
    }
    ApplyHeldActions();
}

void ScriptedInput::TrackActivation() {
    const Engine& engine = *engine_;
    // Compares the number of activations and not the scene index, which would stay the same if the
    // same scene came up again.
    if (engine.Activations() == seenActivations_) return;
    seenActivations_ = engine.Activations();
    activation_ = Activation{engine.ActiveSceneIndex(), engine.ActivatedAt()};
}

// Says what Poll does with the line at the head: Wait keeps it there, Fire runs it, and Skip and
// Drop pass over it after an error. Scene, condition and delay are tested in that order, and the
// delay counts only once the others are met.
ScriptedInput::Readiness ScriptedInput::Ready(const Line& line, Scene* scene) {
    // A scene that does not exist would keep the script waiting for good, so the line is reported
    // and dropped. Without a list of indices the check is left out.
    if (line.scene && sceneIndices_ &&
        std::ranges::find(*sceneIndices_, *line.scene) == sceneIndices_->end()) {
        Error(line, "no scene has build index " + std::to_string(*line.scene));
        return Readiness::Drop;
    }
    if (!activation_ || !scene) return Readiness::Wait;
    // Recorded lines go by frame number and look at neither "t" nor "when". A line whose frame has
    // already passed fires at once, so it does not block those behind it.
    if (line.frame)
        return engine_->Context().time.frameCount >= *line.frame ? Readiness::Fire : Readiness::Wait;
    // A line naming a scene wants a visit that began no earlier than the line before it fired.
    if (line.scene &&
        (activation_->sceneIndex != *line.scene || (lastFiredAt_ && activation_->at < *lastFiredAt_)))
        return Readiness::Wait;
    double from = activation_->at;
    if (line.whenKey) {
        // The condition is read only until it first holds. With "t" 2 and the condition met at
        // 12.0 the line is due at 14.0, even if the condition has turned false in between.
        if (!conditionSince_) {
            std::vector<std::pair<std::string, Json>> values;
            std::string error;
            if (!Harness::Read(scene, *line.whenKey, values, error)) {
                Error(line, "when: " + error);
                return Readiness::Skip;
            }
            // A key may yield several values, and one that matches is enough. None at all means
            // waiting on.
            const bool holds = std::any_of(values.begin(), values.end(), [&](const auto& v) {
                return line.whenValue ? JsonEquals(v.second, *line.whenValue) : Truthy(v.second);
            });
            if (!holds) return Readiness::Wait;
            conditionSince_ = engine_->Context().time.time;
        }
        from = *conditionSince_;
    }
    return engine_->Context().time.time + kTimeSlack >= from + line.t ? Readiness::Fire : Readiness::Wait;
}

void ScriptedInput::Fire(const Line& line, Scene& scene) {
    // A recorded event is applied as it is and adds no hold, so nothing here will release it.
    if (line.frame) return feed_->Apply(line.device);
    Hold hold;
    hold.form = line.form;
    hold.pressedAt = engine_->Context().time.time;
    // Measured on the engine's clock from the moment of firing, not from the time the line was
    // due.
    hold.releaseAt = hold.pressedAt + line.hold;
    hold.firedFrame = engine_->Context().time.frameCount;
    switch (line.form) {
        case Form::Key:
            feed_->SetKey(line.key, true);
            hold.id = static_cast<int>(line.key);
            return AddHold(hold);
        case Form::Mouse:
            feed_->SetMouseButton(line.mouse, true);
            hold.id = static_cast<int>(line.mouse);
            return AddHold(hold);
        case Form::Touch:
            // A fresh id for each touch keeps several scripted touches apart while they overlap.
            hold.touchId = nextTouchId_--;
            hold.position = line.vec;
            if (line.to) {
                // Both ends are set together; ApplyHeldActions tests only the far end before it
                // reads the near one.
                hold.from = line.vec;
                hold.to = line.to;
            }
            feed_->TouchDown(hold.touchId, line.vec);
            return AddHold(hold);
        // Nothing is written to the feed here: ApplyHeldActions, at the end of the same poll, does
        // it for the first frame and for those after.
        case Form::Move:
        case Form::Look:
            hold.vec = line.vec;
            return AddHold(hold);
        case Form::Sprint:
        case Form::Jump:
        case Form::Interact: {
            const ActionButton button = line.form == Form::Sprint ? ActionButton::Sprint
                                        : line.form == Form::Jump ? ActionButton::Jump
                                                                  : ActionButton::Interact;
            feed_->SetActionButton(button, true);
            hold.id = static_cast<int>(button);
            return AddHold(hold);
        }
        case Form::Click:
            return Click(line, scene);
        case Form::ClickOp:
            return ClickOperation(line, scene);
        case Form::Slider:
            return Slide(line, scene);
        case Form::Teleport:
        case Form::TeleportTo:
            return Teleport(line, scene);
        case Form::Face:
            return Face(line, scene);
        case Form::Goto:
            return Goto(line, scene);
        case Form::Set: {
            std::string error;
            if (!Harness::Set(&scene, line.setKey, line.value, error)) Error(line, "set: " + error);
            return;
        }
        case Form::Focus:
            feed_->PushWindowEvent(
                {line.focused ? WindowEvent::Kind::FocusGained : WindowEvent::Kind::FocusLost});
            return;
        case Form::Quit:
            // Quitting is left to a callback, and a run that set none gets an error while the
            // script continues.
            if (onQuit_)
                onQuit_();
            else
                Error(line, "quit: this run has no way to quit");
            return;
    }
}

void ScriptedInput::AddHold(Hold hold) {
    // A new press of something still held takes over its release time.
    std::erase_if(holds_, [&](const Hold& h) { return h.SameTarget(hold); });
    holds_.push_back(hold);
}

// Released in a later frame than the press, so that even a bare press is held for one frame.
void ScriptedInput::ReleaseDueHolds() {
    const Time& clock = engine_->Context().time;
    // The predicate does the releasing itself, and its true result then removes the hold, so each
    // release is sent once.
    std::erase_if(holds_, [this, &clock](const Hold& h) {
        // Both tests must pass. With a hold of 0 the release time is the press time, and the frame
        // number alone keeps the press down until the next frame.
        if (clock.frameCount <= h.firedFrame || clock.time + kTimeSlack < h.releaseAt) return false;
        switch (h.form) {
            case Form::Key:
                feed_->SetKey(static_cast<Key>(h.id), false);
                break;
            case Form::Mouse:
                feed_->SetMouseButton(static_cast<MouseButton>(h.id), false);
                break;
            case Form::Touch:
                // A drag lifts at its end point, even when the last move sent fell short of it.
                feed_->TouchUp(h.touchId, h.to.value_or(h.position));
                break;
            case Form::Sprint:
            case Form::Jump:
            case Form::Interact:
                feed_->SetActionButton(static_cast<ActionButton>(h.id), false);
                break;
            default:
                break;  // move and look simply stop being applied
        }
        return true;
    });
}

// Runs in each poll for as long as the holds last. Presses need no repeating and are passed over.
void ScriptedInput::ApplyHeldActions() {
    const double now = engine_->Context().time.time;
    for (Hold& h : holds_) {
        if (h.form == Form::Move) feed_->SetActionMove(h.vec);
        if (h.form == Form::Look) feed_->AddActionLook(h.vec);
        // A drag goes down at its start, moves evenly to its end over the hold and lifts there; even
        // a drag held for no time lands its press where it starts.
        if (h.form == Form::Touch && h.to && h.firedFrame != engine_->Context().time.frameCount) {
            // A drag from x 0.2 to 0.8 over 2 seconds has a share of 0.25 after half a second and
            // stands at 0.35. The clamp stops it at its end when a frame runs past the release
            // time, and a span of 0 is kept out of the division.
            const double span = h.releaseAt - h.pressedAt;
            const float share =
                span > 0.0 ? static_cast<float>(std::clamp((now - h.pressedAt) / span, 0.0, 1.0)) : 1.0f;
            const Vec2 at = *h.from + (*h.to - *h.from) * share;
            // No move is sent for a touch that has not changed place.
            if (at == h.position) continue;
            h.position = at;
            feed_->TouchMove(h.touchId, at);
        }
    }
}

// Works on the one object the selector yields, and reports separately that it cannot be clicked or
// is not shown. Nothing is clicked in either case.
void ScriptedInput::Click(const Line& line, Scene& scene) {
    SceneObject* target = Target(line, scene);
    if (!target) return;
    auto* clickable = target->GetComponent<ScriptClickable>();
    if (!clickable) return Error(line, "click: '" + target->Path() + "' has nothing to click");
    if (!clickable->ScriptShown()) return Error(line, "click: '" + target->Path() + "' is not shown");
    clickable->ScriptClick();
}

void ScriptedInput::ClickOperation(const Line& line, Scene& scene) {
    // Tells whether a click event calls the wanted operation. Without an argument on the line any
    // call to it matches; with one, the call's stored text is parsed and compared by value, so
    // spacing does not matter. Text that is not JSON gives a discarded value instead of an
    // exception.
    const auto bindsCall = [&](const EventList* event) {
        return event && std::any_of(event->Calls().begin(), event->Calls().end(), [&](const EventCall& call) {
                   return call.typeName == line.opType && call.opName == line.opName &&
                          (!line.arg || JsonEquals(Json::parse(call.arg, nullptr, false), *line.arg));
               });
    };
    // The walk visits every object, and the test for an earlier find keeps the first match in
    // scene order.
    ScriptClickable* found = nullptr;
    scene.ForEachObject([&](SceneObject& o) {
        for (ScriptClickable* c : o.GetComponents<ScriptClickable>())
            if (!found && c->ScriptShown() && bindsCall(c->ScriptClickEvent())) found = c;
    });
    if (!found) {
        const std::string withArg = line.arg ? " with argument " + line.arg->dump() : "";
        return Error(line, "click: no shown button calls " + line.opType + "." + line.opName + withArg);
    }
    // Clicked only after the walk has ended, so whatever the click changes in the scene cannot
    // disturb it.
    found->ScriptClick();
}

void ScriptedInput::Slide(const Line& line, Scene& scene) {
    SceneObject* target = Target(line, scene);
    if (!target) return;
    auto* slidable = target->GetComponent<ScriptSlidable>();
    if (!slidable) return Error(line, "slider: '" + target->Path() + "' is not a slider");
    // ReadSlider has already made sure that the value is a number, so the conversion does not
    // throw.
    slidable->ScriptSetValue(line.value.get<float>());
}

void ScriptedInput::Teleport(const Line& line, Scene& scene) {
    SceneObject* player = RequirePlayer(line, scene);
    if (!player) return;
    Vec3 position = line.position;
    if (line.form == Form::TeleportTo) {
        SceneObject* target = Target(line, scene);
        if (!target) return;
        position = target->GetTransform().Position();
    }
    // Unlike goto, this does not look for a floor or a free place: the player is put exactly at
    // the position, or at the object's own. The pitch is left out on purpose of the call, so only
    // a given yaw turns the view.
    PlacePlayer(*player, position, line.yaw, std::nullopt);
}

void ScriptedInput::Face(const Line& line, Scene& scene) {
    SceneObject* player = RequirePlayer(line, scene);
    // Without a player the target is not looked up, so the line reports one error and not two.
    SceneObject* target = player ? Target(line, scene) : nullptr;
    if (!target) return;
    const Vec3 at = player->GetTransform().Position();
    const Vec3 goal = target->GetTransform().Position();
    // The position passed is the present one, so only the view changes. Pitch is measured from the
    // eye: at an eye height of 1.6, an object 2 ahead and 1.6 up gives 0, where measuring from the
    // feet would tilt the view up by about 39 degrees.
    PlacePlayer(*player, at, YawToward(at, goal), PitchToward(EyeOf(*player, at), goal));
}

// Within reach in front of the object's face, looking at it: straight out from its front when
// the player can stand there and see it, else the nearest turn from the front that allows both.
void ScriptedInput::Goto(const Line& line, Scene& scene) {
    SceneObject* player = RequirePlayer(line, scene);
    SceneObject* target = player ? Target(line, scene) : nullptr;
    if (!target) return;
    const Vec3 goal = target->GetTransform().Position();
    // The collision world may be missing, and StandingPlace accepts a null pointer for it.
    const std::optional<Vec3> at = StandingPlace(engine_->Context().Find<PhysicsWorld>(), *player, *target);
    if (!at)
        return Error(line, "goto: no walkable place within reach in front of '" + target->Path() +
                               "' from which it can be seen");
    // Both angles are worked out from the new place, as those from the old one would miss the
    // object after the move.
    PlacePlayer(*player, *at, YawToward(*at, goal), PitchToward(EyeOf(*player, *at), goal));
}

// The selector's match at its index in scene order, or else the one nearest the player.
SceneObject* ScriptedInput::Target(const Line& line, Scene& scene) {
    const Selector& s = line.selector;
    std::string error;
    const std::vector<SceneObject*> found = Matches(s, scene, error);
    if (found.empty()) {
        Error(line, error);
        return nullptr;
    }
    if (s.index) {
        // ReadSelector has refused negative indices, so the upper bound is the only one left to
        // test. A path yields a single object, so only index 0 fits it.
        if (*s.index < static_cast<int>(found.size())) return found[*s.index];
        Error(line, "'" + s.Text() + "' index " + std::to_string(*s.index) + ": only " +
                        std::to_string(found.size()) + " match");
        return nullptr;
    }
    const SceneObject* player = FindPlayer(scene);
    // Without a player there is no distance to go by, and the first in scene order is taken
    // without an error.
    if (!player) return found.front();
    const Vec3 from = player->GetTransform().Position();
    // Of two objects equally far away, the earlier in scene order wins, as min_element keeps the
    // first smallest.
    return *std::min_element(found.begin(), found.end(), [&](SceneObject* a, SceneObject* b) {
        return Distance(a->GetTransform().Position(), from) < Distance(b->GetTransform().Position(), from);
    });
}

// For the actions that cannot do without a player. Target calls FindPlayer directly instead, since
// there a missing player is no error.
SceneObject* ScriptedInput::RequirePlayer(const Line& line, Scene& scene) {
    SceneObject* player = FindPlayer(scene);
    if (!player) Error(line, std::string("no active object tagged '") + kPlayerTag + "'");
    return player;
}

// Only reports; the caller returns and the script moves on. The event goes to the trace, and the
// log is used only when the trace is off, so that an error is not told twice.
void ScriptedInput::Error(const Line& line, const std::string& message) const {
    engine_->Context().trace.Emit({{"ev", "input-error"}, {"line", line.number}, {"msg", message}});
    if (!engine_->Context().trace.Enabled())
        Log::Warning("input script " + fileName_ + ":" + std::to_string(line.number) + ": " + message);
}

}  // namespace nc
