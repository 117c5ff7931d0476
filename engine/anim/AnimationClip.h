// Animation clips: keyframed tracks on the transforms, active flags, component fields and material
// values of an object and its named children, with events at set times.
#pragma once

#include "engine/anim/Curve.h"
#include "engine/core/Asset.h"
#include "engine/core/Json.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace nc {

struct FieldInfo;
struct TypeInfo;

struct ClipTrack {
    enum class Target { Position, Rotation, Scale, Active, Field, Material };
    std::string path;  // the child of the animated object ("Hips/LegL"); empty for the object itself
    Target target = Target::Position;
    const TypeInfo* component = nullptr;  // Field and Material tracks
    const FieldInfo* field = nullptr;     // Field tracks
    std::string property;                 // Material tracks: the material's property name
    Curve curve;
    Json::json_pointer at;  // where the track stands in the file, for binding errors
};

// At `time`, every component of the animated object that has the operation `op` is called with `arg`.
struct ClipEvent {
    float time = 0.0f;
    std::string op;
    Json arg;
    Json::json_pointer at;
};

class AnimationClip : public Asset {
public:
    static std::shared_ptr<AnimationClip> Decode(const std::filesystem::path& file, std::string& error);
    // Reads a clip from a parsed document (tests build clips from text). A clip may take its tracks
    // from a model's animation, `"animation": "creature.glb#Walk"`, in `folder` (the clip's own) or
    // below, and add its events and loop beside it.
    static std::shared_ptr<AnimationClip> FromDocument(std::shared_ptr<const JsonDocument> doc,
                                                       std::string& error,
                                                       const std::filesystem::path& folder = {});

    float length = 0.0f;  // seconds; the last key's time unless given
    bool loop = false;
    std::vector<ClipTrack> tracks;
    std::vector<ClipEvent> events;
    std::shared_ptr<const JsonDocument> source;  // the file's text, for the place of an error
};

}  // namespace nc
