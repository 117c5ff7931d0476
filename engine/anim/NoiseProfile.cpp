// Noise profiles and the one-dimensional Perlin noise they layer.
#include "engine/anim/NoiseProfile.h"

#include "engine/core/Schema.h"

#include <cmath>

namespace nc {

namespace {

// Builds noise profiles from JSON and computes their offsets at a given time. Decode reads the
// file and hands the document to FromDocument, which flattens the position and rotation axes into
// six octave lists; Sample then sums scaled PerlinNoise over three of them. No random state is
// stored: values come from hashing a seed with a lattice cell, so equal inputs give equal noise.
std::uint32_t Hash(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// Both halves of the 64-bit cell enter the hash; with the lower half alone the noise would repeat
// every 2^32 cells.
float Gradient(std::int64_t cell, std::uint32_t seed) {
    const std::uint32_t h =
        Hash(static_cast<std::uint32_t>(cell) ^ Hash(seed ^ static_cast<std::uint32_t>(cell >> 32)));
    return static_cast<float>(h) / 2147483647.5f - 1.0f;  // -1..1
}

struct NoiseAxes {
    NC_RECORD(NoiseAxes)
    NC_FIELD(std::vector<NoiseOctave>, x);
    NC_FIELD(std::vector<NoiseOctave>, y);
    NC_FIELD(std::vector<NoiseOctave>, z);
};

struct NoiseFile {
    NC_RECORD(NoiseFile)
    NC_FIELD(NoiseAxes, position);
    NC_FIELD(NoiseAxes, rotation);
};

}  // namespace

float PerlinNoise(double x, std::uint32_t seed) {
    // Rounding down keeps f from going negative for negative x: -0.25 lies in cell -1 with f =
    // 0.75.
    const double cell = std::floor(x);
    const auto i = static_cast<std::int64_t>(cell);
    const float f = static_cast<float>(x - cell);
    // This fade has zero slope at f = 0 and f = 1, so neighbouring cells join smoothly. With f =
    // 0.5 and gradients 1 and -1, a and b are both 0.5 and the result is 1.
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
            // Mixes axis and octave into the seed so that they do not move in step: seed 1, axis
            // 4, octave 2 hashes 64 + 32 + 2 = 98.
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
    SchemaReader reader(doc);
    NoiseFile file;
    if (!reader.ReadRoot(file)) {
        error = reader.Error();
        return nullptr;
    }
    auto profile = std::make_shared<NoiseProfile>();
    // The order must match the offsets given to Sample: 0 for position, 3 for rotation.
    profile->axes = {file.position.x, file.position.y, file.position.z,
                     file.rotation.x, file.rotation.y, file.rotation.z};
    return profile;
}

bool NoiseOctave::Validate(SchemaReader& reader, const JsonPath& at) const {
    // At frequency 0 the noise is sampled at 0, where it is 0, so such an octave adds nothing.
    return reader.Expect(frequency >= 0.0f, Json(frequency), at / "frequency", "cycles a second, 0 or more");
}

}  // namespace nc
