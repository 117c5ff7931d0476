// Cutscene assets: a duration and tracks of eased transform keys, activation ranges and calls to
// component operations at set times.
#pragma once

#include "engine/anim/Curve.h"
#include "engine/core/Asset.h"
#include "engine/core/Json.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace nc {

struct CutsceneTrack {
    enum class Type { Transform, Activation, Calls };
    Type type = Type::Transform;
    std::string target;  // the object's path in the scene (Transform and Activation tracks)
    Json::json_pointer at;

    // Transform: keys with a position, a rotation (Euler degrees) or both.
    bool world = true;  // "space": "world" (default) or "local"
    // Drives the object only while it carries a RigTransform, so that removing that component
    // hands the object back to the game.
    bool rig = false;
    Curve position, rotation;

    // Activation: the object is active within these [start, end] ranges and inactive outside them.
    std::vector<std::pair<float, float>> ranges;

    // Calls: lists of {"target": "#Object:Type", "op": ..., "arg": ...} made at their times; bound
    // against the scene when the cutscene plays.
    struct Calls {
        float time = 0.0f;
        Json::json_pointer at;
    };
    std::vector<Calls> calls;
};

class CutsceneAsset : public Asset {
public:
    // {"duration": 12, "tracks": [{"type": "transform", "target": "Camera", "keys": [...]}, ...]}
    static std::shared_ptr<CutsceneAsset> Decode(const std::filesystem::path& file, std::string& error);
    static std::shared_ptr<CutsceneAsset> FromDocument(std::shared_ptr<const JsonDocument> doc,
                                                       std::string& error);

    float duration = 0.0f;
    std::vector<CutsceneTrack> tracks;
    std::shared_ptr<const JsonDocument> source;  // the file, for the calls and the place of an error
};

}  // namespace nc
