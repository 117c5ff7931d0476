// Reading cutscene assets.
#include "engine/timeline/CutsceneAsset.h"

#include "engine/core/Codec.h"

namespace nc {

namespace {

constexpr const char* kTrackTypes[] = {"transform", "activation", "calls"};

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

bool ReadTransform(const JsonDocument& doc, const Json::json_pointer& at, CutsceneTrack& track,
                   std::string& error) {
    const Json& j = doc.Root()[at];
    if (j.contains("space")) {
        const Json& s = j["space"];
        if (!s.is_string() || (s != "world" && s != "local"))
            return Fail(doc, at / "space", "\"world\" or \"local\"", error);
        track.world = s == "world";
    }
    if (j.contains("rig")) {
        if (!j["rig"].is_boolean()) return Fail(doc, at / "rig", "true or false", error);
        track.rig = j["rig"].get<bool>();
    }
    if (!j.contains("keys"))
        return Fail(doc, at, "missing key 'keys'", "a transform track with \"keys\"", error);
    if (!ReadCurve(doc, at / "keys", "position", ValueKind::Vec3, true, track.position, error) ||
        !ReadCurve(doc, at / "keys", "rotation", ValueKind::Rotation, true, track.rotation, error))
        return false;
    if (track.position.keys.empty() && track.rotation.keys.empty())
        return Fail(doc, at / "keys", "keys that carry a \"position\", a \"rotation\" or both", error);
    return true;
}

bool ReadActivation(const JsonDocument& doc, const Json::json_pointer& at, CutsceneTrack& track,
                    std::string& error) {
    const Json& on = doc.Root()[at].value("on", Json());
    if (!on.is_array()) return Fail(doc, at, "an activation track with \"on\": [[start, end], ...]", error);
    for (std::size_t i = 0; i < on.size(); ++i) {
        float start = 0.0f, end = 0.0f;
        if (!on[i].is_array() || on[i].size() != 2 || !JsonToFloat(on[i][0], start) ||
            !JsonToFloat(on[i][1], end) || start < 0.0f || end < start)
            return Fail(doc, at / "on" / i, "a range [start, end] in seconds", error);
        track.ranges.emplace_back(start, end);
    }
    return true;
}

bool ReadCalls(const JsonDocument& doc, const Json::json_pointer& at, CutsceneTrack& track,
               std::string& error) {
    const Json& keys = doc.Root()[at].value("keys", Json());
    if (!keys.is_array())
        return Fail(doc, at, "a calls track with \"keys\": [{\"t\": s, \"calls\": [...]}]", error);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        CutsceneTrack::Calls c;
        c.at = at / "keys" / i;
        const Json& k = keys[i];
        if (!k.is_object() || k.size() != 2 || !k.contains("t") || !JsonToFloat(k["t"], c.time) ||
            c.time < 0.0f || !k.contains("calls") || !k["calls"].is_array())
            return Fail(doc, c.at,
                        "expected {\"t\": seconds, \"calls\": [{\"target\": \"#Object:Type\", \"op\": ...}]}",
                        error);
        c.at = c.at / "calls";
        track.calls.push_back(c);
    }
    return true;
}

bool ReadTrack(const JsonDocument& doc, const Json::json_pointer& at, CutsceneTrack& track,
               std::string& error) {
    const Json& j = doc.Root()[at];
    if (!j.is_object() || !j.contains("type"))
        return Fail(doc, at, "a track {\"type\": \"transform|activation|calls\", ...}", error);
    for (const auto& [key, value] : j.items())
        if (key != "type" && key != "target" && key != "space" && key != "rig" && key != "keys" &&
            key != "on")
            return Fail(doc, at / key, "unknown key '" + key + "'",
                        "one of type, target, space, rig, keys, on", error);
    int type = 0;
    std::string why;
    if (!ReadNamedValue(j["type"], kTrackTypes, 3, type, why)) {
        error = doc.Place(at / "type") + ": type: " + why;
        return false;
    }
    track.type = static_cast<CutsceneTrack::Type>(type);
    track.at = at;
    if (track.type != CutsceneTrack::Type::Calls) {
        if (!j.contains("target"))
            return Fail(doc, at, "missing key 'target'", "a track that names its \"target\" object by path",
                        error);
        if (!j["target"].is_string() || j["target"].get<std::string>().empty())
            return Fail(doc, at / "target", "the path of an object", error);
        track.target = j["target"].get<std::string>();
    }
    switch (track.type) {
        case CutsceneTrack::Type::Transform:
            return ReadTransform(doc, at, track, error);
        case CutsceneTrack::Type::Activation:
            return ReadActivation(doc, at, track, error);
        case CutsceneTrack::Type::Calls:
            return ReadCalls(doc, at, track, error);
    }
    return false;
}

}  // namespace

std::shared_ptr<CutsceneAsset> CutsceneAsset::Decode(const std::filesystem::path& file, std::string& error) {
    auto doc = std::make_shared<JsonDocument>();
    if (!doc->ReadFile(file, file.filename().string(), error)) return nullptr;
    return FromDocument(std::move(doc), error);
}

std::shared_ptr<CutsceneAsset> CutsceneAsset::FromDocument(std::shared_ptr<const JsonDocument> doc,
                                                           std::string& error) {
    const Json::json_pointer top;
    const Json& root = doc->Root();
    if (!root.is_object() || !root.contains("duration"))
        return Fail(*doc, top, "a cutscene {\"duration\": seconds, \"tracks\": [...]}", error), nullptr;
    for (const auto& [key, value] : root.items())
        if (key != "duration" && key != "tracks")
            return Fail(*doc, top / key, "unknown key '" + key + "'", "duration or tracks", error), nullptr;
    auto cutscene = std::make_shared<CutsceneAsset>();
    if (!JsonToFloat(root["duration"], cutscene->duration) || cutscene->duration <= 0.0f)
        return Fail(*doc, top / "duration", "a duration above 0 seconds", error), nullptr;
    const Json& tracks = root.value("tracks", Json::array());
    if (!tracks.is_array()) return Fail(*doc, top / "tracks", "a list of tracks", error), nullptr;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        CutsceneTrack track;
        if (!ReadTrack(*doc, top / "tracks" / i, track, error)) return nullptr;
        for (const CutsceneTrack::Calls& c : track.calls)
            if (c.time > cutscene->duration)
                return Fail(*doc, c.at.parent_pointer() / "t", "calls after the end of the cutscene",
                            "a time within the duration", error),
                       nullptr;
        cutscene->tracks.push_back(std::move(track));
    }
    cutscene->source = std::move(doc);
    return cutscene;
}

}  // namespace nc
