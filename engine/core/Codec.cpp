// Value codecs, links and interface events.
#include "engine/core/Codec.h"

#include "engine/core/TypeRegistry.h"

#include <algorithm>
#include <cmath>

namespace nc {

namespace {

// Turns scene JSON into field values in two stages, and writes links and event lists back. Plain
// values are checked and converted at once by the Read functions, which report a mismatch through
// Expect. Links and event lists are only checked for form and registered names while parsing; the
// closure left in `out` keeps the paths as text and looks the objects up later, when a
// LinkResolver is at hand.
constexpr const char* kFloatRange = "a number within the range of a float";

// Touches `error` only on failure and hands `ok` back, so that callers can return Expect(false,
// ...) directly.
bool Expect(bool ok, const Json& j, std::string_view wanted, std::string& error) {
    if (!ok) error = ErrorText("got " + DescribeValue(j), wanted);
    return ok;
}

// `out` needs room for maxCount floats. Elements the array does not supply keep their value, so a
// caller can preset defaults; after a failure the numbers already read stay written.
bool ReadFloats(const Json& j, float* out, std::size_t minCount, std::size_t maxCount, const char* wanted,
                std::string& error) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount) return Expect(false, j, wanted, error);
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return Expect(false, j[i], wanted, error);
        if (!JsonToFloat(j[i], out[i])) return Expect(false, j[i], kFloatRange, error);
    }
    return true;
}

}  // namespace

bool Codec<bool>::Read(const Json& j, bool& v, const ParseContext&, std::string& e) {
    if (!Expect(j.is_boolean(), j, "true or false", e)) return false;
    v = j.get<bool>();
    return true;
}

bool Codec<int>::Read(const Json& j, int& v, const ParseContext&, std::string& e) {
    // A float without a fraction counts as whole: 3.0 is accepted, 3.5 refused. Whether the value
    // fits an int is left to JsonToInt, which has a message of its own below.
    const bool whole =
        j.is_number_integer() || (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>());
    if (!Expect(whole, j, "a whole number", e)) return false;
    return JsonToInt(j, v) || Expect(false, j, "a whole number from -2147483648 to 2147483647", e);
}

bool Codec<float>::Read(const Json& j, float& v, const ParseContext&, std::string& e) {
    if (!Expect(j.is_number(), j, "a number", e)) return false;
    return JsonToFloat(j, v) || Expect(false, j, kFloatRange, e);
}

bool Codec<std::string>::Read(const Json& j, std::string& v, const ParseContext&, std::string& e) {
    if (!Expect(j.is_string(), j, "a string", e)) return false;
    v = j.get<std::string>();
    return true;
}

bool Codec<Vec2>::Read(const Json& j, Vec2& v, const ParseContext&, std::string& e) {
    // Writes through &v.x as an array, so the vector's floats must lie side by side in this order;
    // Vec3 and Vec4 below rely on the same layout.
    return ReadFloats(j, &v.x, 2, 2, "[x, y]", e);
}

bool Codec<Vec3>::Read(const Json& j, Vec3& v, const ParseContext&, std::string& e) {
    return ReadFloats(j, &v.x, 3, 3, "[x, y, z]", e);
}

bool Codec<Vec4>::Read(const Json& j, Vec4& v, const ParseContext&, std::string& e) {
    return ReadFloats(j, &v.x, 4, 4, "[x, y, z, w]", e);
}

bool Codec<Mat4>::Read(const Json& j, Mat4& v, const ParseContext&, std::string& e) {
    return ReadFloats(j, v.m, 16, 16, "16 numbers, column by column", e);
}

bool Codec<Color>::Read(const Json& j, Color& v, const ParseContext&, std::string& e) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        // Every digit is checked before conversion, because stoi throws on "GG" and reads "1G" as
        // 1.
        const bool hex = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                         std::all_of(s.begin() + 1, s.end(),
                                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
        if (!hex) {
            return Expect(false, j, "a colour \"#RRGGBB\" or \"#RRGGBBAA\"", e);
        }
        // Channel i starts at 1 + 2 * i, past the '#': in "#FF8000" channel 1 is "80", so 128 /
        // 255, about 0.502.
        auto channel = [&](int i) { return std::stoi(s.substr(1 + 2 * i, 2), nullptr, 16) / 255.0f; };
        // Channel 3 may be asked for only with nine characters; in the short form its substring is
        // empty and stoi would throw.
        v = {channel(0), channel(1), channel(2), s.size() == 9 ? channel(3) : 1.0f};
        return true;
    }
    // Alpha is preset to 1 and stays so when the array has three numbers.
    float c[4] = {0, 0, 0, 1};
    if (!ReadFloats(j, c, 3, 4, "a colour [r, g, b] or [r, g, b, a]", e)) return false;
    v = {c[0], c[1], c[2], c[3]};
    return true;
}

bool Codec<Quat>::Read(const Json& j, Quat& v, const ParseContext& ctx, std::string& e) {
    Vec3 euler;
    // Replaces the message of the Vec3 reader, so the error speaks of angles and describes the
    // whole value.
    if (!Codec<Vec3>::Read(j, euler, ctx, e)) return Expect(false, j, "Euler angles in degrees [x, y, z]", e);
    v = Quat::Euler(euler);
    return true;
}

// Names must match exactly, including case, and `index` is left alone on failure. The list grows
// during the search, so it is complete by the time nothing has matched.
bool ReadNamedValue(const Json& j, const char* const* names, int count, int& index, std::string& error) {
    std::string list;
    for (int i = 0; i < count; ++i) {
        if (j.is_string() && j.get<std::string>() == names[i]) {
            index = i;
            return true;
        }
        list += (i ? ", " : "") + std::string(names[i]);
    }
    return Expect(false, j, "one of " + list, error);
}

namespace detail {

// Splits "#Menu:MainMenuManager" into "Menu" and "MainMenuManager"; "#Menu" gives an empty type,
// which each caller judges for itself. An unregistered type fails here, but a missing object is
// found only when the link is applied.
bool ParseLink(const Json& j, std::string& objectPath, std::string& componentType, std::string& error) {
    if (!j.is_string() || j.get<std::string>().empty() || j.get<std::string>()[0] != '#') {
        return Expect(false, j, "a link \"#Object/Path\" or \"#Object/Path:Type\"", error);
    }
    const std::string s = j.get<std::string>().substr(1);
    // The last colon divides, so "#A:B:C" gives path "A:B" and type "C". With no colon, rfind
    // returns npos and the substr below takes the whole text.
    const std::size_t colon = s.rfind(':');
    objectPath = s.substr(0, colon);
    componentType = colon == std::string::npos ? "" : s.substr(colon + 1);
    if (objectPath.empty()) {
        error = ErrorText("a link that names no object", "\"#Object/Path\"");
        return false;
    }
    if (!componentType.empty() && !Registry::FindType(componentType)) {
        error = ErrorText("unknown component type '" + componentType + "' in a link", "a registered type");
        return false;
    }
    return true;
}

SceneObject* FindLinked(const LinkResolver& links, const std::string& path, std::string& error) {
    SceneObject* object = links.FindObject(path);
    if (!object)
        error = ErrorText("link '#" + path + "' names no object", "the path of an object in the scene");
    return object;
}

Json WriteObjectLink(const SceneObject* object) {
    // No object is written as JSON null, which the link parsers read back as a null link.
    return object ? Json("#" + object->Path()) : Json();
}

Component* FindComponentByTypeName(const SceneObject& object, std::string_view typeName) {
    const TypeInfo* type = Registry::FindType(typeName);
    return type ? object.GetComponent(*type) : nullptr;
}

}  // namespace detail

bool Codec<SceneObject*>::Parse(const Json& j, Apply<SceneObject*>& out, const ParseContext&,
                                std::string& error) {
    if (j.is_null()) {
        out = detail::NullLink<SceneObject*>();
        return true;
    }
    std::string path, typeName;
    if (!detail::ParseLink(j, path, typeName, error)) return false;
    // The path is captured by value because the closure runs after this call has returned.
    out = [path](SceneObject*& target, const LinkResolver& links, std::string& err) {
        target = detail::FindLinked(links, path, err);
        return target != nullptr;
    };
    return true;
}

void EventList::Invoke() const {
    // Calls run in list order; one with an empty target or invoker is skipped and the rest still
    // run.
    for (const EventCall& call : calls_)
        if (call.target && call.invoke) call.invoke(*call.target);
}

// [{"target": "#Menu:MainMenuManager", "op": "ShowMenu", "arg": 2}, ...]
bool Codec<EventList>::Parse(const Json& j, Apply<EventList>& out, const ParseContext& ctx,
                             std::string& error) {
    if (!j.is_array()) return Expect(false, j, "a list of calls", error);
    // One checked call waiting for its objects. The closure below holds copies of these, so it
    // does not depend on the JSON it came from.
    struct Pending {
        std::string path, typeName, opName;
        Json arg;
        Apply<Invoker> bind;
    };
    std::vector<Pending> calls;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const Json& call = j[i];
        const std::string where = "call " + std::to_string(i) + ": ";
        if (!call.is_object() || !call.contains("target") || !call.contains("op") ||
            !call["op"].is_string()) {
            error = where + ErrorText("got " + DescribeValue(call),
                                      "{\"target\": \"#Object:Type\", \"op\": \"Name\", \"arg\": ...}");
            return false;
        }
        Pending p;
        if (!detail::ParseLink(call["target"], p.path, p.typeName, error)) {
            error = where + error;
            return false;
        }
        // ParseLink accepts a link without a type, but an operation can be looked up only on a
        // named one.
        if (p.typeName.empty()) {
            error = where + ErrorText("the target names no component type", "\"#Object:Type\"");
            return false;
        }
        p.opName = call["op"].get<std::string>();
        // FindType is not null here: ParseLink has refused unregistered names, and an empty name
        // was refused just above.
        const OpInfo* op = Registry::FindType(p.typeName)->FindOp(p.opName);
        if (!op) {
            error = where + ErrorText("type '" + p.typeName + "' has no operation '" + p.opName + "'",
                                      "an operation registered with NC_OP");
            return false;
        }
        p.arg = call.value("arg", Json());
        // The argument is checked now, so a bad one is reported with its call's number; p.bind
        // makes the actual invoker later, once links resolve.
        if (!op->bind(p.arg, p.bind, ctx, error)) {
            error = where + p.typeName + "." + p.opName + ": " + error;
            return false;
        }
        calls.push_back(std::move(p));
    }
    out = [calls](EventList& target, const LinkResolver& links, std::string& err) {
        // Filled apart and moved into the target only after every call has resolved, so a failure
        // leaves the target's old list in place.
        EventList list;
        for (const Pending& p : calls) {
            EventCall call;
            SceneObject* object = links.FindObject(p.path);
            call.target = object ? detail::FindComponentByTypeName(*object, p.typeName) : nullptr;
            if (!call.target) {
                err = ErrorText("call target '#" + p.path + ":" + p.typeName + "' does not resolve",
                                "an object in the scene with that component");
                return false;
            }
            call.typeName = p.typeName;
            call.opName = p.opName;
            // Kept as JSON text for Write to parse back; a call without an argument stores "null".
            // Invoke uses only call.invoke.
            call.arg = p.arg.dump();
            if (!p.bind(call.invoke, links, err)) return false;
            list.Add(std::move(call));
        }
        target = std::move(list);
        return true;
    };
    return true;
}

Json Codec<EventList>::Write(const EventList& v) {
    Json a = Json::array();
    for (const EventCall& c : v.Calls()) {
        // Appended piece by piece: GCC 12's optimiser warns falsely (-Wrestrict) on a chain of +.
        std::string target;
        // Without a target there is no owner to ask for a path, so the string stays empty.
        if (c.target) {
            target.append("#").append(c.target->Owner().Path()).append(":").append(c.typeName);
        }
        // The final false makes parse return a discarded value instead of throwing when the text
        // is not JSON.
        a.push_back({{"target", target}, {"op", c.opName}, {"arg", Json::parse(c.arg, nullptr, false)}});
    }
    return a;
}

}  // namespace nc
