// Reading animation clips.
#include "engine/anim/AnimationClip.h"

#include "engine/core/AssetCache.h"
#include "engine/core/TypeRegistry.h"
#include "engine/geometry/GltfLoader.h"

#include <algorithm>
#include <typeinfo>

namespace nc {

namespace {

constexpr const char* kTransformProperties[] = {"position", "rotation", "scale", "active"};

// The kind of value a registered field holds, if tracks can drive it.
bool FieldKind(const FieldInfo& field, ValueKind& kind) {
    const std::type_info& t = *field.valueType;
    if (t == typeid(float))
        kind = ValueKind::Float;
    else if (t == typeid(bool))
        kind = ValueKind::Bool;
    else if (t == typeid(Vec2))
        kind = ValueKind::Vec2;
    else if (t == typeid(Vec3))
        kind = ValueKind::Vec3;
    else if (t == typeid(Vec4))
        kind = ValueKind::Vec4;
    else if (t == typeid(Color))
        kind = ValueKind::Color;
    else
        return false;
    return true;
}

bool ReadTrack(const JsonDocument& doc, const Json::json_pointer& at, ClipTrack& track, std::string& error) {
    const Json& j = doc.Root()[at];
    if (!j.is_object()) {
        error = doc.Unexpected(at, "a track {\"path\": ..., \"property\": ..., \"keys\": [...]}");
        return false;
    }
    for (const auto& [key, value] : j.items()) {
        if (key != "path" && key != "property" && key != "component" && key != "field" && key != "material" &&
            key != "keys") {
            error = doc.Error(at / key, "unknown key '" + key + "'",
                              "one of path, property, component, field, material, keys");
            return false;
        }
    }
    track.at = at;
    if (j.contains("path")) {
        if (!j["path"].is_string()) {
            error = doc.Unexpected(at / "path", "a child path string");
            return false;
        }
        track.path = j["path"].get<std::string>();
    }
    ValueKind kind = ValueKind::Float;
    if (j.contains("property")) {
        int index = 0;
        std::string why;
        if (!ReadNamedValue(j["property"], kTransformProperties, 4, index, why)) {
            error = doc.Place(at / "property") + ": property: " + why;
            return false;
        }
        track.target = static_cast<ClipTrack::Target>(index);
        const ValueKind kinds[] = {ValueKind::Vec3, ValueKind::Rotation, ValueKind::Vec3, ValueKind::Bool};
        kind = kinds[index];
    } else {
        if (!j.contains("component") || !j["component"].is_string()) {
            error = doc.Unexpected(
                at, "a track that names a \"property\" or a \"component\" with a \"field\" or \"material\"");
            return false;
        }
        const std::string typeName = j["component"].get<std::string>();
        track.component = Registry::FindType(typeName);
        if (!track.component) {
            error =
                doc.Error(at / "component", "unknown component type '" + typeName + "'", "a registered type");
            return false;
        }
        if (j.contains("field") && j["field"].is_string()) {
            track.target = ClipTrack::Target::Field;
            track.field = track.component->FindField(j["field"].get<std::string>());
            if (!track.field) {
                error = doc.Error(at / "field",
                                  typeName + " has no field '" + j["field"].get<std::string>() + "'",
                                  "a field of " + typeName);
                return false;
            }
            if (!FieldKind(*track.field, kind)) {
                error = doc.Error(at / "field", "field '" + track.field->name + "' cannot be animated",
                                  "a number, flag, vector or colour field");
                return false;
            }
        } else if (j.contains("material") && j["material"].is_string()) {
            track.target = ClipTrack::Target::Material;
            track.property = j["material"].get<std::string>();
            // A number animates a float property; a list a colour or vector one.
            const Json keys = j.value("keys", Json::array());
            const bool number = keys.is_array() && !keys.empty() && keys[0].is_object() &&
                                keys[0].contains("v") && keys[0]["v"].is_number();
            kind = number ? ValueKind::Float : ValueKind::Color;
        } else {
            error = doc.Unexpected(at, "a component track that names a \"field\" or a \"material\" property");
            return false;
        }
    }
    if (!j.contains("keys")) {
        error = doc.Error(at, "missing key 'keys'", "a track with \"keys\"");
        return false;
    }
    return ReadCurve(doc, at / "keys", "v", kind, false, track.curve, error);
}

bool ReadEvent(const JsonDocument& doc, const Json::json_pointer& at, ClipEvent& event, std::string& error) {
    const Json& j = doc.Root()[at];
    if (!j.is_object() || !j.contains("t") || !JsonToFloat(j["t"], event.time) || event.time < 0.0f ||
        !j.contains("op") || !j["op"].is_string() || j["op"].get<std::string>().empty()) {
        error = doc.Unexpected(at, "an event {\"t\": seconds, \"op\": \"Operation\", \"arg\": ...}");
        return false;
    }
    event.op = j["op"].get<std::string>();
    event.arg = j.value("arg", Json());
    event.at = at;
    return true;
}

}  // namespace

namespace {

// The tracks of a model's animation: "creature.glb#Walk" beside the clip's file.
bool ModelTracks(const JsonDocument& doc, const std::filesystem::path& folder, AnimationClip& clip,
                 std::string& error) {
    const Json::json_pointer at = Json::json_pointer() / "animation";
    const Json& j = doc.Root()[at];
    const std::size_t hash = j.is_string() ? j.get_ref<const std::string&>().rfind('#') : std::string::npos;
    if (hash == std::string::npos || folder.empty()) {
        error = doc.Unexpected(at, "\"model.glb#AnimationName\", a model beside the clip's file");
        return false;
    }
    const std::string& text = j.get_ref<const std::string&>();
    const std::string model = text.substr(0, hash);
    std::string why;
    std::vector<GltfChannel> channels;
    if (!IsSafeAssetPath(model, why) ||
        !LoadGltfAnimation(folder / model, model, text.substr(hash + 1), channels, why)) {
        error = doc.Error(at, why, "a model's animation");
        return false;
    }
    for (GltfChannel& channel : channels) {
        ClipTrack track;
        track.path = std::move(channel.path);
        track.at = at;
        switch (channel.property) {
            case GltfChannel::Property::Translation:
                track.target = ClipTrack::Target::Position;
                track.curve.kind = ValueKind::Vec3;
                break;
            case GltfChannel::Property::Rotation:
                track.target = ClipTrack::Target::Rotation;
                track.curve.kind = ValueKind::Rotation;
                break;
            case GltfChannel::Property::Scale:
                track.target = ClipTrack::Target::Scale;
                track.curve.kind = ValueKind::Vec3;
                break;
        }
        const CurveEase ease = channel.step ? CurveEase::Step : CurveEase::Linear;
        for (std::size_t k = 0; k < channel.times.size(); ++k)
            track.curve.keys.push_back({channel.times[k], channel.values[k], ease});
        clip.length = std::max(clip.length, track.curve.EndTime());
        clip.tracks.push_back(std::move(track));
    }
    return true;
}

}  // namespace

std::shared_ptr<AnimationClip> AnimationClip::Decode(const std::filesystem::path& file, std::string& error) {
    auto doc = std::make_shared<JsonDocument>();
    if (!doc->ReadFile(file, file.filename().string(), error)) return nullptr;
    return FromDocument(std::move(doc), error, file.parent_path());
}

std::shared_ptr<AnimationClip> AnimationClip::FromDocument(std::shared_ptr<const JsonDocument> doc,
                                                           std::string& error,
                                                           const std::filesystem::path& folder) {
    const Json& root = doc->Root();
    const Json::json_pointer top;
    if (!root.is_object()) {
        error = doc->Unexpected(top, "a clip {\"length\": ..., \"loop\": ..., \"tracks\": [...]}");
        return nullptr;
    }
    for (const auto& [key, value] : root.items()) {
        if (key != "length" && key != "loop" && key != "tracks" && key != "events" && key != "animation") {
            error = doc->Error(top / key, "unknown key '" + key + "'", "one of length, loop, tracks, events, animation");
            return nullptr;
        }
    }
    auto clip = std::make_shared<AnimationClip>();
    if (root.contains("loop")) {
        if (!root["loop"].is_boolean()) {
            error = doc->Unexpected(top / "loop", "true or false");
            return nullptr;
        }
        clip->loop = root["loop"].get<bool>();
    }
    const Json tracks = root.value("tracks", Json::array());
    if (!tracks.is_array()) {
        error = doc->Unexpected(top / "tracks", "a list of tracks");
        return nullptr;
    }
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        ClipTrack track;
        if (!ReadTrack(*doc, top / "tracks" / i, track, error)) return nullptr;
        clip->length = std::max(clip->length, track.curve.EndTime());
        clip->tracks.push_back(std::move(track));
    }
    if (root.contains("animation") && !ModelTracks(*doc, folder, *clip, error)) return nullptr;
    const Json events = root.value("events", Json::array());
    if (!events.is_array()) {
        error = doc->Unexpected(top / "events", "a list of events");
        return nullptr;
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
        ClipEvent event;
        if (!ReadEvent(*doc, top / "events" / i, event, error)) return nullptr;
        clip->events.push_back(std::move(event));
    }
    if (root.contains("length") && (!JsonToFloat(root["length"], clip->length) || clip->length < 0.0f)) {
        error = doc->Unexpected(top / "length", "a length of 0 or more seconds");
        return nullptr;
    }
    for (const ClipEvent& e : clip->events) {
        if (e.time > clip->length) {
            error =
                doc->Error(e.at / "t", "event after the end of the clip", "a time within the clip's length");
            return nullptr;
        }
    }
    // A loop of no length would repeat forever within one frame.
    if (clip->loop && clip->length <= 0.0f) {
        error = doc->Error(top / "loop", "a looping clip of length 0", "a length above 0 for a looping clip");
        return nullptr;
    }
    clip->source = std::move(doc);
    return clip;
}

}  // namespace nc
