// Keyframe sampling, easing and the reading of key lists.
#include "engine/anim/Curve.h"

#include "engine/core/Codec.h"

#include <algorithm>
#include <cmath>

namespace nc {

namespace {

// Turns written key lists into curves and evaluates them at a time. AddKey checks a key's time and
// has ReadValue unpack its JSON into a Vec4 laid out for the curve's kind. Curve::Sample later
// finds the two keys around a time, shapes the fraction between them with ApplyEase and mixes them
// with BlendValues. Sampling neither sorts nor checks, so it depends on the time order that AddKey
// enforces.
Vec4 FromQuat(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
Quat ToQuat(Vec4 v) {
    return Quat{v.x, v.y, v.z, v.w};
}

}  // namespace

float ApplyEase(CurveEase ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case CurveEase::Linear:
            return t;
        case CurveEase::Step:
            return t < 1.0f ? 0.0f : 1.0f;
        case CurveEase::Smooth:
            // At t = 0.25 this gives 0.0625 * 2.5 = 0.156, where In gives 0.0625 and Out 0.4375.
            return t * t * (3.0f - 2.0f * t);
        case CurveEase::In:
            return t * t;
        case CurveEase::Out:
            return t * (2.0f - t);
    }
    return t;
}

Vec4 BlendValues(ValueKind kind, Vec4 a, Vec4 b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (kind) {
        case ValueKind::Rotation:
            return FromQuat(Slerp(ToQuat(a), ToQuat(b), t));
        // Curve::Sample returns before it would blend flags, so this switch matters only to
        // callers that blend directly; at exactly 0.5, b wins.
        case ValueKind::Bool:
            return t < 0.5f ? a : b;
        default:
            return a + (b - a) * t;
    }
}

Vec4 Curve::Sample(float time) const {
    if (keys.empty()) return {};
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Finds the first key strictly later than time. The returns above leave time strictly between
    // the first and last keys, so next is neither begin nor end and next - 1 is valid. Of several
    // inner keys at one time the last becomes a, which makes an instant jump.
    const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                       [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    const float span = b.time - a.time;
    const float t = span > 0.0f ? (time - a.time) / span : 1.0f;
    // A step holds the earlier key until the later one is reached.
    if (a.ease == CurveEase::Step || kind == ValueKind::Bool) return a.value;
    // Keys at 1 s and 3 s sampled at 1.5 s give t = 0.25, shaped by the earlier key's ease.
    return BlendValues(kind, a.value, b.value, ApplyEase(a.ease, t));
}

bool ReadValue(const Json& j, ValueKind kind, Vec4& out, std::string& error) {
    const ParseContext none;
    switch (kind) {
        case ValueKind::Float: {
            float f = 0.0f;
            if (!Codec<float>::Read(j, f, none, error)) return false;
            out = {f, 0.0f, 0.0f, 0.0f};
            return true;
        }
        case ValueKind::Bool: {
            bool b = false;
            if (!Codec<bool>::Read(j, b, none, error)) return false;
            out = {b ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f};
            return true;
        }
        case ValueKind::Vec2: {
            Vec2 v;
            if (!Codec<Vec2>::Read(j, v, none, error)) return false;
            out = {v.x, v.y, 0.0f, 0.0f};
            return true;
        }
        case ValueKind::Vec3: {
            Vec3 v;
            if (!Codec<Vec3>::Read(j, v, none, error)) return false;
            out = {v, 0.0f};
            return true;
        }
        case ValueKind::Vec4:
            return Codec<Vec4>::Read(j, out, none, error);
        case ValueKind::Color: {
            Color c;
            if (!Codec<Color>::Read(j, c, none, error)) return false;
            out = {c.r, c.g, c.b, c.a};
            return true;
        }
        case ValueKind::Rotation: {  // Euler degrees
            Vec3 v;
            if (!Codec<Vec3>::Read(j, v, none, error)) return false;
            // Converted on reading so that BlendValues can slerp between quaternions.
            out = FromQuat(Quat::Euler(v));
            return true;
        }
    }
    return false;
}

bool AddKey(SchemaReader& reader, float time, CurveEase ease, const WrittenValue& value, const JsonPath& at,
            std::string_view valueKey, Curve& out) {
    if (!reader.Expect(time >= 0.0f, at / "t", "a time \"t\" of 0 or more seconds")) return false;
    if (!out.keys.empty() && time < out.keys.back().time)
        return reader.Fail(at / "t", "keys out of time order", "a time at or after the key before");
    // The key is appended only after its value has been read, so a failure leaves the curve's keys
    // as they were.
    Keyframe key{time, {}, ease};
    std::string why;
    if (!ReadValue(value.json, out.kind, key.value, why)) return reader.Report(at / valueKey, why);
    out.keys.push_back(key);
    return true;
}

}  // namespace nc
