// Noise profiles and the one-dimensional Perlin noise they layer.
#include "engine/anim/NoiseProfile.h"

#include "engine/core/Json.h"

#include <cmath>

namespace nc {

namespace {

// Produces smooth, repeatable noise for three position and three rotation axes, and reads its
// settings from JSON. Each axis has a list of octaves, and NoiseProfile::Sample adds up one
// PerlinNoise value per octave at the octave's own frequency and amplitude. PerlinNoise blends two
// slopes that Gradient derives from a hash of cell number and seed, so no random state is kept and
// the same time and seed give the same result.
std::uint32_t Hash(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// Both halves of the 64-bit cell number enter the hash, so the pattern does not repeat when the
// low 32 bits wrap.
float Gradient(std::int64_t cell, std::uint32_t seed) {
    const std::uint32_t h =
        Hash(static_cast<std::uint32_t>(cell) ^ Hash(seed ^ static_cast<std::uint32_t>(cell >> 32)));
    return static_cast<float>(h) / 2147483647.5f - 1.0f;  // -1..1
}

constexpr const char* kAxes[] = {"x", "y", "z"};

}  // namespace

float PerlinNoise(double x, std::uint32_t seed) {
    // floor, unlike a plain cast, also rounds down below zero, which keeps the fraction from 0 to
    // 1. The whole part is removed in double, so a large time does not cost the fraction its
    // precision.
    const double cell = std::floor(x);
    const auto i = static_cast<std::int64_t>(cell);
    const float f = static_cast<float>(x - cell);
    // This weight has zero slope at both ends, so neighbouring cells join smoothly. At x = 2.5 it
    // is 0.5; slopes of 1 and -1 then give a = b = 0.5 and a result of 1. At whole x the result is
    // 0.
    const float u = f * f * f * (f * (f * 6.0f - 15.0f) + 10.0f);
    const float a = Gradient(i, seed) * f;
    const float b = Gradient(i + 1, seed) * (f - 1.0f);
    // The extremes of 1D gradient noise lie at +-0.5; doubling brings them to +-1.
    return 2.0f * (a + (b - a) * u);
}

Vec3 NoiseProfile::Sample(int first, double time, std::uint32_t seed) const {
    float out[3] = {0.0f, 0.0f, 0.0f};
    for (int axis = 0; axis < 3; ++axis) {
        const auto& octaves = axes[static_cast<std::size_t>(first + axis)];
        for (std::size_t o = 0; o < octaves.size(); ++o) {
            // Gives octaves and axes different seeds, so they do not move in step. Seed 1, slot 4
            // (rotation y) and octave 2 make 64 + 32 + 2 = 98 before hashing.
            const std::uint32_t s = Hash(seed * 64u + static_cast<std::uint32_t>((first + axis) * 8) +
                                         static_cast<std::uint32_t>(o));
            out[axis] += octaves[o].amplitude * PerlinNoise(time * octaves[o].frequency, s);
        }
    }
    return {out[0], out[1], out[2]};
}

std::shared_ptr<NoiseProfile> NoiseProfile::Decode(const std::filesystem::path& file, std::string& error) {
    JsonDocument doc;
    if (!doc.ReadFile(file, file.filename().string(), error)) return nullptr;
    return FromDocument(doc, error);
}

std::shared_ptr<NoiseProfile> NoiseProfile::FromDocument(const JsonDocument& doc, std::string& error) {
    const Json::json_pointer top;
    const Json& root = doc.Root();
    if (!root.is_object()) {
        error = doc.Error(top, "", "expected a noise profile {\"position\": {...}, \"rotation\": {...}}");
        return nullptr;
    }
    auto profile = std::make_shared<NoiseProfile>();
    // Parts and axes may be left out: their lists stay empty and add no noise.
    for (const auto& [part, axesJson] : root.items()) {
        const Json::json_pointer at = top / part;
        if ((part != "position" && part != "rotation") || !axesJson.is_object()) {
            error = doc.Error(at, "", "expected \"position\" or \"rotation\" with axes \"x\", \"y\", \"z\"");
            return nullptr;
        }
        for (const auto& [axis, octaves] : axesJson.items()) {
            int index = -1;
            for (int i = 0; i < 3; ++i)
                if (axis == kAxes[i]) index = i;
            if (index < 0 || !octaves.is_array()) {
                error =
                    doc.Error(at / axis, "", "expected an axis \"x\", \"y\" or \"z\" with a list of octaves");
                return nullptr;
            }
            // Slots 0 to 2 are position x, y and z, and 3 to 5 are rotation, so rotation "y" lands
            // in slot 4.
            auto& list = profile->axes[static_cast<std::size_t>((part == "rotation" ? 3 : 0) + index)];
            for (std::size_t k = 0; k < octaves.size(); ++k) {
                const Json& o = octaves[k];
                NoiseOctave octave;
                // Exactly two keys are accepted, so an extra or misspelt one is an error.
                // Amplitude may be negative; a frequency of 0 is allowed but adds nothing, as the
                // noise at 0 is 0.
                if (!o.is_object() || o.size() != 2 || !o.contains("frequency") || !o.contains("amplitude") ||
                    !JsonToFloat(o["frequency"], octave.frequency) ||
                    !JsonToFloat(o["amplitude"], octave.amplitude) || octave.frequency < 0.0f) {
                    error =
                        doc.Error(at / axis / k, "",
                                  "expected an octave {\"frequency\": cycles a second, \"amplitude\": ...}");
                    return nullptr;
                }
                list.push_back(octave);
            }
        }
    }
    return profile;
}

}  // namespace nc
