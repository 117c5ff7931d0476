// Keyframed values and their easing: the one sampler behind animation clips and cutscene tracks.
#pragma once

#include "engine/core/Json.h"
#include "engine/core/Math.h"

#include <string>
#include <vector>

namespace nc {

// How a value travels from one key to the next.
enum class CurveEase { Linear, Step, Smooth, In, Out };
float ApplyEase(CurveEase ease, float t);  // t in 0..1

// What a key's value is; every kind is held in a Vec4 (a rotation as its quaternion).
enum class ValueKind { Float, Bool, Vec2, Vec3, Vec4, Color, Rotation };

struct Keyframe {
    float time = 0.0f;
    Vec4 value;
    CurveEase ease = CurveEase::Linear;  // toward the next key
};

struct Curve {
    std::vector<Keyframe> keys;
    ValueKind kind = ValueKind::Float;

    // Before the first key, its value; after the last, the last one's.
    Vec4 Sample(float time) const;
    float EndTime() const { return keys.empty() ? 0.0f : keys.back().time; }
};

// The blend of two values of a kind: rotations take the short way round, flags switch half way.
Vec4 BlendValues(ValueKind kind, Vec4 a, Vec4 b, float t);

// Reads [{"t": 0.5, "<valueKey>": value, "ease": "smooth"}, ...] at `at` in `doc`. Keys without
// `valueKey` are skipped when `optional` (a cutscene key may carry a position, a rotation or both).
// Times must be finite, not negative and in order. Errors are placed in the document.
bool ReadCurve(const JsonDocument& doc, const Json::json_pointer& at, const char* valueKey, ValueKind kind,
               bool optional, Curve& out, std::string& error);
bool ReadValue(const Json& j, ValueKind kind, Vec4& out, std::string& error);

}  // namespace nc
