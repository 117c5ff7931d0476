// Reading cutscene assets.
#include "engine/timeline/CutsceneAsset.h"

#include "engine/core/Schema.h"

namespace nc {

namespace {
// Turns cutscene JSON into a CutsceneAsset in two passes: the schema reader first fills plain
// records, then ReadTrack checks each track record against its type and converts it. Key lists
// stay raw JSON through the first pass, because transform and calls tracks give them different
// forms. One SchemaReader serves both passes, so the first failure supplies the message, and a
// single bad track means no asset at all. Calls are only checked for being lists at valid times;
// the asset keeps JSON pointers to them, and the document itself, for binding at play.
constexpr const char* kTrackTypes[] = {"transform", "activation", "calls"};
enum class TrackSpace { Local, World };
constexpr const char* kTrackSpaces[] = {"local", "world"};
}  // namespace

// The names stand in the order of the enumerators and the count is written by hand, so a new track
// type needs a name, a new count and a case in ReadTrack's switch.
template <>
struct Codec<CutsceneTrack::Type> : NamedEnumCodec<CutsceneTrack::Type, kTrackTypes, 3> {};
template <>
struct Codec<TrackSpace> : NamedEnumCodec<TrackSpace, kTrackSpaces, 2> {};

namespace {

struct TransformKey {
    NC_RECORD(TransformKey)
    NC_REQUIRED(float, t);
    NC_FIELD(std::optional<WrittenValue>, position);
    NC_FIELD(std::optional<WrittenValue>, rotation);  // Euler degrees
    NC_FIELD(CurveEase, ease) = CurveEase::Linear;
};

struct CallsKey {
    NC_RECORD(CallsKey)
    NC_REQUIRED(float, t);
    NC_REQUIRED(WrittenValue, calls);  // bound against the scene when the cutscene plays
    // Only what one key can tell by itself is checked here; the upper limit on `t` needs the
    // cutscene's duration, so ReadCalls tests it.
    bool Validate(SchemaReader& reader, const JsonPath& at) const {
        return reader.Expect(t >= 0.0f, at / "t", "a time of 0 or more seconds") &&
               reader.Expect(calls.json.is_array(), at / "calls",
                             "a list of calls [{\"target\": \"#Object:Type\", \"op\": ...}]");
    }
};

using Ranges = std::vector<Vec2>;

struct TrackEntry {
    NC_RECORD(TrackEntry)
    NC_REQUIRED(CutsceneTrack::Type, type);
    NC_FIELD(std::optional<std::string>, target);
    NC_FIELD(TrackSpace, space) = TrackSpace::World;
    NC_FIELD(bool, rig) = false;
    // Optional here because the need for it depends on the type: ReadTransform and ReadCalls
    // report it when missing, as ReadActivation does for `on`.
    NC_FIELD(std::optional<WrittenValue>, keys);  // their form depends on the type
    NC_FIELD(std::optional<Ranges>, on);
};

struct CutsceneFile {
    NC_RECORD(CutsceneFile)
    NC_REQUIRED(float, duration);
    NC_FIELD(std::vector<TrackEntry>, tracks);
    bool Validate(SchemaReader& reader, const JsonPath& at) const {
        return reader.Expect(duration > 0.0f, at / "duration", "a duration above 0 seconds");
    }
};

bool ReadTransform(SchemaReader& reader, const TrackEntry& entry, const JsonPath& at, CutsceneTrack& track) {
    const JsonPath keysAt = at / "keys";
    std::vector<TransformKey> keys;
    if (!entry.keys) return reader.Fail(at, "missing key 'keys'", "a transform track with \"keys\"");
    // One key list feeds both curves, each through its own member pointer, so the two may have
    // keys at different times.
    if (!reader.Read(entry.keys->json, keysAt, keys) ||
        !ReadCurve(reader, keys, keysAt, &TransformKey::position, "position", ValueKind::Vec3,
                   track.position) ||
        !ReadCurve(reader, keys, keysAt, &TransformKey::rotation, "rotation", ValueKind::Rotation,
                   track.rotation))
        return false;
    track.world = entry.space == TrackSpace::World;
    track.rig = entry.rig;
    // This can be judged only once both curves are built: keys such as [{"t": 1}] read without
    // error yet leave both empty, as does an empty list, and such a track is refused.
    return !track.position.keys.empty() || !track.rotation.keys.empty() ||
           reader.Expect(false, keysAt, "keys that carry a \"position\", a \"rotation\" or both");
}

bool ReadActivation(SchemaReader& reader, const TrackEntry& entry, const JsonPath& at, CutsceneTrack& track) {
    if (!entry.on)
        return reader.Fail(at, "missing key 'on'", "an activation track with \"on\": [[start, end], ...]");
    const JsonPath onAt = at / "on";
    for (std::size_t i = 0; i < entry.on->size(); ++i) {
        const Vec2 range = (*entry.on)[i];
        // Equal ends pass, so [2, 2] is a single moment. Order and overlap don't matter, since the
        // player asks whether any range holds the time; an empty list also passes and keeps the
        // object inactive throughout.
        if (!reader.Expect(range.x >= 0.0f && range.y >= range.x, onAt / i,
                           "a range [start, end] in seconds"))
            return false;
        track.ranges.emplace_back(range.x, range.y);
    }
    return true;
}

bool ReadCalls(SchemaReader& reader, const TrackEntry& entry, const JsonPath& at, float duration,
               CutsceneTrack& track) {
    if (!entry.keys)
        return reader.Fail(at, "missing key 'keys'",
                           "a calls track with \"keys\": [{\"t\": s, \"calls\": [...]}]");
    const JsonPath keysAt = at / "keys";
    std::vector<CallsKey> keys;
    if (!reader.Read(entry.keys->json, keysAt, keys)) return false;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const JsonPath keyAt = keysAt / i;
        // A call exactly at the end is allowed, because the player's last step makes it: with a
        // duration of 12, a time of 12 passes and 12.5 fails.
        if (keys[i].t > duration)
            return reader.Fail(keyAt / "t", "calls after the end of the cutscene",
                               "a time within the duration");
        // Stores where the calls are written, not their value, so that the player can parse them
        // at each play and name their place in an error.
        track.calls.push_back({keys[i].t, (keyAt / "calls").At()});
    }
    return true;
}

bool ReadTrack(SchemaReader& reader, const TrackEntry& entry, const JsonPath& at, float duration,
               CutsceneTrack& track) {
    track.type = entry.type;
    track.at = at.At();
    // A calls track names its targets inside each call, so it needs none of its own, and one
    // written there is not copied to the track.
    if (track.type != CutsceneTrack::Type::Calls) {
        if (!entry.target)
            return reader.Fail(at, "missing key 'target'",
                               "a track that names its \"target\" object by path");
        if (!reader.Expect(!entry.target->empty(), at / "target", "the path of an object")) return false;
        track.target = *entry.target;
    }
    switch (track.type) {
        case CutsceneTrack::Type::Transform:
            return ReadTransform(reader, entry, at, track);
        case CutsceneTrack::Type::Activation:
            return ReadActivation(reader, entry, at, track);
        case CutsceneTrack::Type::Calls:
            return ReadCalls(reader, entry, at, duration, track);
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
    SchemaReader reader(*doc);
    CutsceneFile file;
    // The comma stores the message first and then yields the null pointer that is returned.
    if (!reader.ReadRoot(file)) return error = reader.Error(), nullptr;
    auto cutscene = std::make_shared<CutsceneAsset>();
    cutscene->duration = file.duration;
    const JsonPath top;
    const JsonPath tracks = top / "tracks";
    for (std::size_t i = 0; i < file.tracks.size(); ++i) {
        CutsceneTrack track;
        if (!ReadTrack(reader, file.tracks[i], tracks / i, file.duration, track))
            return error = reader.Error(), nullptr;
        cutscene->tracks.push_back(std::move(track));
    }
    // The pointers kept in the tracks mean something only against this document, so the asset
    // shares ownership of it.
    cutscene->source = std::move(doc);
    return cutscene;
}

}  // namespace nc
