// Reading animator controllers.
#include "engine/anim/AnimatorController.h"

#include "engine/core/AssetCache.h"
#include "engine/core/Codec.h"

namespace nc {

namespace {

constexpr const char* kParameterTypes[] = {"bool", "trigger", "float"};

bool Fail(const JsonDocument& doc, const Json::json_pointer& at, const std::string& expected,
          std::string& error) {
    error = doc.Unexpected(at, expected);
    return false;
}

bool Fail(const JsonDocument& doc, const Json::json_pointer& at, const std::string& what,
          const std::string& expected, std::string& error) {
    error = doc.Error(at, what, expected);
    return false;
}

bool CheckKeys(const JsonDocument& doc, const Json::json_pointer& at,
               std::initializer_list<const char*> allowed, std::string& error) {
    for (const auto& [key, value] : doc.Root()[at].items()) {
        bool known = false;
        for (const char* a : allowed) known = known || key == a;
        if (!known) {
            std::string names;
            for (const char* a : allowed) names += (names.empty() ? "" : ", ") + std::string(a);
            return Fail(doc, at / key, "unknown key '" + key + "'", "one of " + names, error);
        }
    }
    return true;
}

bool ReadParameters(const JsonDocument& doc, AnimatorController& c, std::string& error) {
    const Json::json_pointer at = Json::json_pointer() / "parameters";
    const Json& list = doc.Root().value("parameters", Json::object());
    if (!list.is_object())
        return Fail(doc, at, "{\"Name\": {\"type\": \"bool\", \"default\": false}, ...}", error);
    for (const auto& [name, j] : list.items()) {
        AnimatorParameter p;
        p.name = name;
        const Json::json_pointer here = at / name;
        if (!j.is_object() || !j.contains("type"))
            return Fail(doc, here, "{\"type\": \"bool|trigger|float\", \"default\": ...}", error);
        if (!CheckKeys(doc, here, {"type", "default"}, error)) return false;
        int type = 0;
        std::string why;
        if (!ReadNamedValue(j["type"], kParameterTypes, 3, type, why))
            return error = doc.Place(here / "type") + ": type: " + why, false;
        p.type = static_cast<ParameterType>(type);
        if (j.contains("default")) {
            const Json& d = j["default"];
            const bool ok = p.type == ParameterType::Float ? JsonToFloat(d, p.defaultValue) : d.is_boolean();
            if (!ok) return Fail(doc, here / "default", "a default that fits the parameter's type", error);
            if (d.is_boolean()) p.defaultValue = d.get<bool>() ? 1.0f : 0.0f;
        }
        c.parameters.push_back(p);
    }
    return true;
}

bool ReadStates(const JsonDocument& doc, const std::filesystem::path& clipFolder, AnimatorController& c,
                std::string& error) {
    const Json::json_pointer at = Json::json_pointer() / "states";
    const Json& list = doc.Root().value("states", Json());
    if (!list.is_array() || list.empty()) return Fail(doc, at, "a list of states", error);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json::json_pointer here = at / i;
        const Json& j = list[i];
        if (!j.is_object() || !j.contains("name") || !j["name"].is_string())
            return Fail(doc, here, "a state {\"name\": ..., \"clip\": ..., \"speed\": 1}", error);
        if (!CheckKeys(doc, here, {"name", "clip", "speed"}, error)) return false;
        AnimatorState s;
        s.name = j["name"].get<std::string>();
        if (c.FindState(s.name) >= 0)
            return Fail(doc, here / "name", "a second state '" + s.name + "'", "a name of its own", error);
        if (j.contains("speed") && !JsonToFloat(j["speed"], s.speed))
            return Fail(doc, here / "speed", "a number", error);
        if (j.contains("clip")) {
            if (!j["clip"].is_string()) return Fail(doc, here / "clip", "a clip file name", error);
            std::string why;
            s.clip = AssetCache::Load<AnimationClip>(clipFolder, j["clip"].get<std::string>(), why);
            if (!s.clip) return error = doc.Place(here / "clip") + ": clip: " + why, false;
        }
        c.states.push_back(std::move(s));
    }
    return true;
}

bool ReadCondition(const JsonDocument& doc, const Json::json_pointer& at, const AnimatorController& c,
                   AnimatorCondition& out, std::string& error) {
    const Json& j = doc.Root()[at];
    if (!j.is_object() || !j.contains("param") || !j["param"].is_string())
        return Fail(doc, at,
                    "expected a condition {\"param\": \"Name\", \"is\": true} (or \"greater\", \"less\")",
                    error);
    if (!CheckKeys(doc, at, {"param", "is", "greater", "less"}, error)) return false;
    const std::string name = j["param"].get<std::string>();
    ParameterType type = ParameterType::Float;
    if (name == "playbackSpeed") {
        out.parameter = AnimatorCondition::kPlaybackSpeed;
    } else {
        out.parameter = c.FindParameter(name);
        if (out.parameter < 0)
            return Fail(doc, at / "param", "no parameter '" + name + "'",
                        "a parameter listed in \"parameters\"", error);
        type = c.parameters[static_cast<std::size_t>(out.parameter)].type;
    }
    if (type == ParameterType::Trigger) {
        if (j.size() != 1) return Fail(doc, at, "a trigger condition {\"param\": \"Name\"}", error);
        out.test = AnimatorCondition::Test::IsTrue;
    } else if (type == ParameterType::Bool) {
        if (!j.contains("is") || !j["is"].is_boolean() || j.size() != 2)
            return Fail(doc, at, "a flag condition is {\"param\": \"Name\", \"is\": true or false}", error);
        out.test = j["is"].get<bool>() ? AnimatorCondition::Test::IsTrue : AnimatorCondition::Test::IsFalse;
    } else {
        const bool greater = j.contains("greater");
        if (j.size() != 2 || !(greater || j.contains("less")) ||
            !JsonToFloat(j[greater ? "greater" : "less"], out.value))
            return Fail(doc, at, "a number condition is {\"param\": \"Name\", \"greater\": x} or \"less\"",
                        error);
        out.test = greater ? AnimatorCondition::Test::Greater : AnimatorCondition::Test::Less;
    }
    return true;
}

bool ReadStateRef(const JsonDocument& doc, const Json::json_pointer& at, const AnimatorController& c,
                  bool anyAllowed, int& out, std::string& error) {
    const Json& j = doc.Root()[at];
    if (!j.is_string()) return Fail(doc, at, "a state name", error);
    const std::string name = j.get<std::string>();
    if (anyAllowed && name == "any") {
        out = AnimatorTransition::kAnyState;
        return true;
    }
    out = c.FindState(name);
    return out >= 0 || Fail(doc, at, "no state '" + name + "'", "a state listed in \"states\"", error);
}

bool ReadTransitions(const JsonDocument& doc, AnimatorController& c, std::string& error) {
    const Json::json_pointer at = Json::json_pointer() / "transitions";
    const Json& list = doc.Root().value("transitions", Json::array());
    if (!list.is_array()) return Fail(doc, at, "a list of transitions", error);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json::json_pointer here = at / i;
        const Json& j = list[i];
        if (!j.is_object() || !j.contains("from") || !j.contains("to"))
            return Fail(
                doc, here,
                "expected {\"from\": \"State\" or \"any\", \"to\": \"State\", \"when\": [...], \"blend\": s}",
                error);
        if (!CheckKeys(doc, here, {"from", "to", "when", "blend"}, error)) return false;
        AnimatorTransition t;
        if (!ReadStateRef(doc, here / "from", c, true, t.from, error)) return false;
        if (!ReadStateRef(doc, here / "to", c, false, t.to, error)) return false;
        if (j.contains("blend") && (!JsonToFloat(j["blend"], t.blend) || t.blend < 0.0f))
            return Fail(doc, here / "blend", "a blend of 0 or more seconds", error);
        const Json& when = j.value("when", Json::array());
        if (!when.is_array()) return Fail(doc, here / "when", "a list of conditions", error);
        for (std::size_t k = 0; k < when.size(); ++k) {
            AnimatorCondition cond;
            if (!ReadCondition(doc, here / "when" / k, c, cond, error)) return false;
            t.conditions.push_back(cond);
        }
        // Without a condition an any-state transition would fire every frame.
        if (t.from == AnimatorTransition::kAnyState && t.conditions.empty())
            return Fail(doc, here, "a condition for a transition from any state", error);
        c.transitions.push_back(std::move(t));
    }
    return true;
}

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
    const Json::json_pointer top;
    if (!doc.Root().is_object())
        return Fail(doc, top, "a controller {\"parameters\": ..., \"states\": ...}", error), nullptr;
    if (!CheckKeys(doc, top, {"parameters", "states", "default", "transitions"}, error)) return nullptr;
    auto c = std::make_shared<AnimatorController>();
    if (!ReadParameters(doc, *c, error) || !ReadStates(doc, clipFolder, *c, error)) return nullptr;
    if (doc.Root().contains("default") &&
        !ReadStateRef(doc, top / "default", *c, false, c->defaultState, error))
        return nullptr;
    if (!ReadTransitions(doc, *c, error)) return nullptr;
    return c;
}

int AnimatorController::FindParameter(std::string_view name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace nc
