// Reading animator controllers.
#include "engine/anim/AnimatorController.h"

#include "engine/core/AssetCache.h"
#include "engine/core/Schema.h"

namespace nc {

namespace {
// Turns a controller's JSON into an AnimatorController in two steps. The SchemaReader first fills
// plain records, which hold states and parameters by name and check what one record can tell by
// itself. The ControllerBuilder then swaps those names for indices, going through parameters,
// states, the default state and transitions in that order, because the later ones look up the
// earlier. The first failure in the builder ends its work, and the caller gets null and the
// reader's error text.
constexpr const char* kParameterTypes[] = {"bool", "trigger", "float"};

// A parameter's starting value: a flag for a bool or a trigger, a number for a float.
struct StartValue {
    // Tells whether the default was written as true or false at all, not which of the two; value
    // holds that.
    bool flag = false;
    float value = 0.0f;
};
}  // namespace

template <>
struct Codec<ParameterType> : NamedEnumCodec<ParameterType, kParameterTypes, 3> {};

template <>
struct Codec<StartValue> {
    // A flag becomes 1 or 0, and a number keeps its value with the flag off: true gives {true, 1},
    // 0.5 gives {false, 0.5}. Anything else fails with an error.
    static bool Read(const Json& j, StartValue& v, const ParseContext&, std::string& error) {
        v.flag = j.is_boolean();
        if (v.flag) return v.value = j.get<bool>() ? 1.0f : 0.0f, true;
        return JsonToFloat(j, v.value) ||
               (error = ErrorText("got " + DescribeValue(j), "true, false or a number"), false);
    }
};

namespace {

struct ParameterEntry {
    NC_RECORD(ParameterEntry)
    NC_REQUIRED(ParameterType, type);
    NC_FIELD_KEY(std::optional<StartValue>, start, "default");
    // The default must be a flag exactly when the type is not float. A float with the default true
    // has a flag of true against false and is refused. Without a default the parameter passes, and
    // Build starts it at 0.
    bool Validate(SchemaReader& reader, const JsonPath& at) const {
        return !start || start->flag == (type != ParameterType::Float) ||
               reader.Expect(false, at / "default", "a default that fits the parameter's type");
    }
};

struct StateEntry {
    NC_RECORD(StateEntry)
    NC_REQUIRED(std::string, name);
    NC_FIELD(std::optional<std::string>, clip);
    NC_FIELD(float, speed) = 1.0f;
};

// The three tests are optional here, since which of them is right depends on the parameter's type,
// which ReadCondition looks up.
struct ConditionEntry {
    NC_RECORD(ConditionEntry)
    NC_REQUIRED(std::string, param);
    NC_FIELD(std::optional<bool>, is);
    NC_FIELD(std::optional<float>, greater);
    NC_FIELD(std::optional<float>, less);
};

struct TransitionEntry {
    NC_RECORD(TransitionEntry)
    NC_REQUIRED(std::string, from);
    NC_REQUIRED(std::string, to);
    NC_FIELD(std::vector<ConditionEntry>, when);
    NC_FIELD(float, blend) = 0.0f;
    bool Validate(SchemaReader& reader, const JsonPath& at) const {
        return reader.Expect(blend >= 0.0f, at / "blend", "a blend of 0 or more seconds");
    }
};

using ParameterEntries = std::map<std::string, ParameterEntry>;

struct ControllerFile {
    NC_RECORD(ControllerFile)
    NC_FIELD(ParameterEntries, parameters);
    NC_REQUIRED(std::vector<StateEntry>, states);
    NC_FIELD_KEY(std::optional<std::string>, defaultState, "default");
    NC_FIELD(std::vector<TransitionEntry>, transitions);
    bool Validate(SchemaReader& reader, const JsonPath& at) const {
        return !states.empty() || reader.Fail(at / "states", "got an empty list", "a list of states");
    }
};

// Resolves the names of states and parameters that the records give, in the order they are listed.
class ControllerBuilder {
public:
    ControllerBuilder(SchemaReader& reader, const std::filesystem::path& clipFolder, AnimatorController& out)
        : reader_(reader), clipFolder_(clipFolder), c_(out) {}

    bool Build(const ControllerFile& file) {
        const JsonPath top;
        // The map hands out its entries sorted by name, so parameter indices follow name order and
        // not the order in the file.
        for (const auto& [name, p] : file.parameters)
            c_.parameters.push_back({name, p.type, p.start ? p.start->value : 0.0f});
        for (std::size_t i = 0; i < file.states.size(); ++i)
            if (!AddState(file.states[i], top / "states" / i)) return false;
        if (file.defaultState && !StateRef(*file.defaultState, top / "default", false, c_.defaultState))
            return false;
        for (std::size_t i = 0; i < file.transitions.size(); ++i)
            if (!AddTransition(file.transitions[i], top / "transitions" / i)) return false;
        return true;
    }

private:
    bool AddState(const StateEntry& entry, const JsonPath& at) {
        if (c_.FindState(entry.name) >= 0)
            return reader_.Fail(at / "name", "a second state '" + entry.name + "'", "a name of its own");
        AnimatorState s{entry.name, nullptr, entry.speed};
        if (entry.clip) {
            std::string why;
            s.clip = AssetCache::Load<AnimationClip>(clipFolder_, *entry.clip, why);
            // A clip that fails to load fails the whole controller, while a state that names no
            // clip is accepted.
            if (!s.clip) return reader_.Report(at / "clip", why);
        }
        c_.states.push_back(std::move(s));
        return true;
    }
    bool StateRef(const std::string& name, const JsonPath& at, bool anyAllowed, int& out) {
        // In a "from", the word "any" wins over a state of that name; in "to" and "default" it is
        // looked up like other names.
        if (anyAllowed && name == "any") return out = AnimatorTransition::kAnyState, true;
        out = c_.FindState(name);
        return out >= 0 || reader_.Fail(at, "no state '" + name + "'", "a state listed in \"states\"");
    }
    bool AddTransition(const TransitionEntry& entry, const JsonPath& at) {
        AnimatorTransition t;
        t.blend = entry.blend;
        if (!StateRef(entry.from, at / "from", true, t.from) || !StateRef(entry.to, at / "to", false, t.to))
            return false;
        // From a named state the list may stay empty; such a transition is taken at the animator's
        // first chance.
        for (std::size_t k = 0; k < entry.when.size(); ++k) {
            AnimatorCondition cond;
            if (!ReadCondition(entry.when[k], at / "when" / k, cond)) return false;
            t.conditions.push_back(cond);
        }
        // Without a condition an any-state transition would fire every frame.
        if (t.from == AnimatorTransition::kAnyState && t.conditions.empty())
            return reader_.Expect(false, at, "a condition for a transition from any state");
        c_.transitions.push_back(std::move(t));
        return true;
    }
    bool ReadCondition(const ConditionEntry& entry, const JsonPath& at, AnimatorCondition& out) {
        ParameterType type = ParameterType::Float;
        // Matched before the lookup, so this name means the animator's own speed even if the file
        // lists such a parameter. It is tested as a number.
        if (entry.param == "playbackSpeed") {
            out.parameter = AnimatorCondition::kPlaybackSpeed;
        } else {
            out.parameter = c_.FindParameter(entry.param);
            if (out.parameter < 0)
                return reader_.Fail(at / "param", "no parameter '" + entry.param + "'",
                                    "a parameter listed in \"parameters\"");
            type = c_.parameters[static_cast<std::size_t>(out.parameter)].type;
        }
        // Counts the tests given. A "greater" of 1 with a "less" of 3 makes 2 and is refused, so a
        // range takes two entries in "when".
        const int tests = entry.is.has_value() + entry.greater.has_value() + entry.less.has_value();
        if (type == ParameterType::Trigger) {
            if (tests != 0) return reader_.Expect(false, at, "a trigger condition {\"param\": \"Name\"}");
            out.test = AnimatorCondition::Test::IsTrue;
        } else if (type == ParameterType::Bool) {
            if (tests != 1 || !entry.is)
                return reader_.Expect(false, at,
                                      "a flag condition is {\"param\": \"Name\", \"is\": true or false}");
            out.test = *entry.is ? AnimatorCondition::Test::IsTrue : AnimatorCondition::Test::IsFalse;
        } else {
            if (tests != 1 || entry.is)
                return reader_.Expect(
                    false, at, "a number condition is {\"param\": \"Name\", \"greater\": x} or \"less\"");
            // Exactly one of greater and less is set by now, so less can be read without a check
            // when greater is empty.
            out.test = entry.greater ? AnimatorCondition::Test::Greater : AnimatorCondition::Test::Less;
            out.value = entry.greater ? *entry.greater : *entry.less;
        }
        return true;
    }

    SchemaReader& reader_;
    const std::filesystem::path& clipFolder_;
    AnimatorController& c_;
};

}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::Decode(const std::filesystem::path& file,
                                                               std::string& error) {
    JsonDocument doc;
    if (!doc.ReadFile(file, file.filename().string(), error)) return nullptr;
    return FromDocument(doc, file.parent_path(), error);
}

std::shared_ptr<AnimatorController> AnimatorController::FromDocument(const JsonDocument& doc,
                                                                     const std::filesystem::path& clipFolder,
                                                                     std::string& error) {
    SchemaReader reader(doc);
    ControllerFile file;
    auto c = std::make_shared<AnimatorController>();
    // The order matters: Build runs only if the records were read. A controller left half filled
    // by a failure is dropped with c.
    if (!reader.ReadRoot(file) || !ControllerBuilder(reader, clipFolder, *c).Build(file)) {
        error = reader.Error();
        return nullptr;
    }
    return c;
}

// The index found is also the parameter's slot in the animator's values_, which Bind fills in this
// order.
int AnimatorController::FindParameter(std::string_view name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

// AddState relies on the -1 to tell that a name is still free.
int AnimatorController::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace nc
