// Reading animation clips.
#include "engine/anim/AnimationClip.h"

#include "engine/core/AssetCache.h"
#include "engine/core/TypeRegistry.h"
#include "engine/geometry/GltfLoader.h"

#include <algorithm>
#include <typeinfo>

namespace nc {

namespace {
// Turns a clip's JSON into an AnimationClip in two passes. The schema reader first fills plain
// records that mirror the file; ReadClip then resolves them, finding what each track drives, which
// fixes the kind of value its keys must hold, and only then reading the curve. Tracks taken from a
// model's animation join those written in the file. The clip's length has to be settled before
// events and looping are checked against it. The first error ends the reading and no clip is
// returned.
constexpr const char* kTransformProperties[] = {"position", "rotation", "scale", "active"};
}  // namespace

// A transform track names the first four targets.
template <>
struct Codec<ClipTrack::Target> : NamedEnumCodec<ClipTrack::Target, kTransformProperties, 4> {};

namespace {

// The kind of value a registered field holds, if tracks can drive it.
bool FieldKind(const FieldInfo& field, ValueKind& kind) {
    // The type has to match exactly, so an int field, for one, is turned down.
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

struct ClipKey {
    NC_RECORD(ClipKey)
    NC_REQUIRED(float, t);
    // Kept as written JSON, because the kind of value is known only once the track's target has
    // been resolved.
    NC_REQUIRED(WrittenValue, v);
    NC_FIELD(CurveEase, ease) = CurveEase::Linear;
};

struct TrackEntry {
    NC_RECORD(TrackEntry)
    NC_FIELD(std::string, path);  // the child it drives; empty for the animated object itself
    // These choices are optional so that ReadTarget can tell which were given. It takes property
    // first, then component, and within a component field before material.
    NC_FIELD(std::optional<ClipTrack::Target>, property);
    NC_FIELD(std::optional<std::string>, component);
    NC_FIELD(std::optional<std::string>, field);
    NC_FIELD(std::optional<std::string>, material);
    NC_REQUIRED(std::vector<ClipKey>, keys);
};

struct EventEntry {
    NC_RECORD(EventEntry)
    NC_REQUIRED(float, t);
    NC_REQUIRED(std::string, op);
    NC_FIELD(WrittenValue, arg);
    // Only the lower bound can be checked here; ReadClip checks the time against the clip's length
    // once that is known.
    bool Validate(SchemaReader& reader, const JsonPath& at) const {
        return reader.Expect(t >= 0.0f, at / "t", "a time of 0 or more seconds") &&
               reader.Expect(!op.empty(), at / "op", "the name of an operation");
    }
};

struct ClipFile {
    NC_RECORD(ClipFile)
    NC_FIELD(std::optional<float>, length);  // seconds; the last key's time unless given
    NC_FIELD(bool, loop) = false;
    NC_FIELD(std::vector<TrackEntry>, tracks);
    NC_FIELD(std::vector<EventEntry>, events);
    NC_FIELD(std::optional<std::string>, animation);  // "model.glb#Name": the tracks of a model's animation
    bool Validate(SchemaReader& reader, const JsonPath& at) const {
        return !length || reader.Expect(*length >= 0.0f, at / "length", "a length of 0 or more seconds");
    }
};

// The kind of value a transform track's keys hold.
ValueKind TransformKind(ClipTrack::Target target) {
    // Indexed by the enum's value, in the same order as kTransformProperties. Only the four
    // transform targets may be passed in: Field or Material has no entry here.
    const ValueKind kinds[] = {ValueKind::Vec3, ValueKind::Rotation, ValueKind::Vec3, ValueKind::Bool};
    return kinds[static_cast<int>(target)];
}

// What a track drives, and the kind of value its keys hold.
bool ReadTarget(SchemaReader& reader, const TrackEntry& entry, const JsonPath& at, ClipTrack& track,
                ValueKind& kind) {
    if (entry.property) {
        track.target = *entry.property;
        kind = TransformKind(track.target);
        return true;
    }
    if (!entry.component)
        return reader.Expect(
            false, at,
            "a track that names a \"property\" or a \"component\" with a \"field\" or \"material\"");
    const std::string& typeName = *entry.component;
    // The type is looked up by name while the clip is read, so a misspelt component or field fails
    // here with its place in the file.
    track.component = Registry::FindType(typeName);
    if (!track.component)
        return reader.Fail(at / "component", "unknown component type '" + typeName + "'",
                           "a registered type");
    if (entry.field) {
        track.target = ClipTrack::Target::Field;
        track.field = track.component->FindField(*entry.field);
        if (!track.field)
            return reader.Fail(at / "field", typeName + " has no field '" + *entry.field + "'",
                               "a field of " + typeName);
        return FieldKind(*track.field, kind) ||
               reader.Fail(at / "field", "field '" + track.field->name + "' cannot be animated",
                           "a number, flag, vector or colour field");
    }
    if (entry.material) {
        track.target = ClipTrack::Target::Material;
        track.property = *entry.material;
        // A number animates a float property; a list a colour or vector one.
        const bool number = !entry.keys.empty() && entry.keys[0].v.json.is_number();
        // The first key alone decides: 0.5 makes a Float track, [1, 0, 0, 1] a Color one. A track
        // without keys comes out as Color.
        kind = number ? ValueKind::Float : ValueKind::Color;
        return true;
    }
    return reader.Expect(false, at, "a component track that names a \"field\" or a \"material\" property");
}

bool ReadTrack(SchemaReader& reader, const TrackEntry& entry, const JsonPath& at, ClipTrack& track) {
    track.at = at.At();
    track.path = entry.path;
    ValueKind kind = ValueKind::Float;
    // The target has to be read first, since it sets the kind that ReadCurve reads the keys by; if
    // it fails, the keys are not looked at.
    return ReadTarget(reader, entry, at, track, kind) &&
           ReadCurve(reader, entry.keys, at / "keys", &ClipKey::v, "v", kind, track.curve);
}

// The tracks of a model's animation: "creature.glb#Walk" beside the clip's file.
bool ModelTracks(SchemaReader& reader, const std::string& text, const JsonPath& at,
                 const std::filesystem::path& folder, AnimationClip& clip) {
    // Split at the last '#', so the model's path may hold one itself: "a#b.glb#Walk" gives
    // "a#b.glb" and "Walk". Without a folder there is nothing to find the model beside, so that is
    // an error too.
    const std::size_t hash = text.rfind('#');
    if (!reader.Expect(hash != std::string::npos && !folder.empty(), at,
                       "\"model.glb#AnimationName\", a model beside the clip's file"))
        return false;
    const std::string model = text.substr(0, hash);
    std::string why;
    std::vector<GltfChannel> channels;
    // The path is checked before the loader runs, so a refused path is never opened. Either step
    // leaves its reason in why.
    if (!IsSafeAssetPath(model, why) ||
        !LoadGltfAnimation(folder / model, model, text.substr(hash + 1), channels, why))
        return reader.Fail(at, why, "a model's animation");
    for (GltfChannel& channel : channels) {
        ClipTrack track;
        track.path = std::move(channel.path);
        track.at = at.At();
        switch (channel.property) {
            case GltfChannel::Property::Translation:
                track.target = ClipTrack::Target::Position;
                break;
            case GltfChannel::Property::Rotation:
                track.target = ClipTrack::Target::Rotation;
                break;
            case GltfChannel::Property::Scale:
                track.target = ClipTrack::Target::Scale;
                break;
        }
        // Follows from the target chosen just above, so a model's track has the same kind as a
        // written track for that property.
        track.curve.kind = TransformKind(track.target);
        // Stepping belongs to the whole channel, so each of its keys gets the same ease. The loop
        // below counts by times and relies on there being a value for each.
        const CurveEase ease = channel.step ? CurveEase::Step : CurveEase::Linear;
        for (std::size_t k = 0; k < channel.times.size(); ++k)
            track.curve.keys.push_back({channel.times[k], channel.values[k], ease});
        // Grows to the latest key of any track, so a model's animation can lengthen a clip that
        // also has written tracks.
        clip.length = std::max(clip.length, track.curve.EndTime());
        clip.tracks.push_back(std::move(track));
    }
    return true;
}

bool ReadClip(SchemaReader& reader, const ClipFile& file, const std::filesystem::path& folder,
              AnimationClip& clip) {
    const JsonPath top;
    const JsonPath tracks = top / "tracks", events = top / "events";
    clip.loop = file.loop;
    for (std::size_t i = 0; i < file.tracks.size(); ++i) {
        ClipTrack track;
        if (!ReadTrack(reader, file.tracks[i], tracks / i, track)) return false;
        clip.length = std::max(clip.length, track.curve.EndTime());
        clip.tracks.push_back(std::move(track));
    }
    if (file.animation && !ModelTracks(reader, *file.animation, top / "animation", folder, clip))
        return false;
    // A given length replaces the one worked out from the keys, even when it is shorter: with the
    // last key at 2 seconds and a length of 1.5, the clip is 1.5 long. It has to come after all
    // tracks and before the events.
    if (file.length) clip.length = *file.length;
    for (std::size_t i = 0; i < file.events.size(); ++i) {
        const EventEntry& e = file.events[i];
        const JsonPath at = events / i;
        // An event exactly at the end is allowed. In a clip with neither tracks nor a length, only
        // an event at 0 passes.
        if (e.t > clip.length)
            return reader.Fail(at / "t", "event after the end of the clip",
                               "a time within the clip's length");
        clip.events.push_back({e.t, e.op, e.arg.json, at.At()});
    }
    // A loop of no length would repeat forever within one frame.
    return !clip.loop || clip.length > 0.0f ||
           reader.Fail(top / "loop", "a looping clip of length 0", "a length above 0 for a looping clip");
}

}  // namespace

std::shared_ptr<AnimationClip> AnimationClip::Decode(const std::filesystem::path& file, std::string& error) {
    auto doc = std::make_shared<JsonDocument>();
    // The bare file name is what the document is read under, while the full parent folder goes on
    // to FromDocument to find models.
    if (!doc->ReadFile(file, file.filename().string(), error)) return nullptr;
    return FromDocument(std::move(doc), error, file.parent_path());
}

std::shared_ptr<AnimationClip> AnimationClip::FromDocument(std::shared_ptr<const JsonDocument> doc,
                                                           std::string& error,
                                                           const std::filesystem::path& folder) {
    SchemaReader reader(*doc);
    ClipFile file;
    auto clip = std::make_shared<AnimationClip>();
    // The clip is filled in place but handed out only if both passes succeed, so a caller never
    // gets a half-read one.
    if (!reader.ReadRoot(file) || !ReadClip(reader, file, folder, *clip)) {
        error = reader.Error();
        return nullptr;
    }
    // Handed over last, once the reader, which works on this document, has finished.
    clip->source = std::move(doc);
    return clip;
}

}  // namespace nc
