// Keyframed values and their easing: the one sampler behind animation clips and cutscene tracks.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Schema.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nc {

// How a value travels from one key to the next.
enum class CurveEase { Linear, Step, Smooth, In, Out };
float ApplyEase(CurveEase ease, float t);  // t in 0..1
inline constexpr const char* kCurveEaseNames[] = {"linear", "step", "smooth", "in", "out"};
template <>
struct Codec<CurveEase> : NamedEnumCodec<CurveEase, kCurveEaseNames, 5> {};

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

// Adds the key at `at` to `out`: its time (of 0 or more, at or after the key before) and its value,
// written under `valueKey`, of the curve's kind.
bool AddKey(SchemaReader& reader, float time, CurveEase ease, const WrittenValue& value, const JsonPath& at,
            std::string_view valueKey, Curve& out);

inline const WrittenValue* WrittenIn(const WrittenValue& v) {
    return &v;
}
inline const WrittenValue* WrittenIn(const std::optional<WrittenValue>& v) {
    return v ? &*v : nullptr;
}

// Reads a curve of `kind` from the key records listed at `at`, each with a time `t`, an `ease` and
// its value in the member `value`, written under `valueKey`. Keys without that value are skipped
// when the member is optional (a cutscene key may carry a position, a rotation or both).
template <class Key, class Value>
bool ReadCurve(SchemaReader& reader, const std::vector<Key>& keys, const JsonPath& at, Value Key::*value,
               std::string_view valueKey, ValueKind kind, Curve& out) {
    out = Curve{{}, kind};
    if (keys.empty()) return reader.Expect(false, at, "a list of keys that is not empty");
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const WrittenValue* written = WrittenIn(keys[i].*value);
        if (written && !AddKey(reader, keys[i].t, keys[i].ease, *written, at / i, valueKey, out))
            return false;
    }
    return true;
}
bool ReadValue(const Json& j, ValueKind kind, Vec4& out, std::string& error);

}  // namespace nc
