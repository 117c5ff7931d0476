// Camera noise profiles: layered Perlin octaves per axis, for position (metres) and rotation
// (degrees).
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Describe.h"
#include "engine/core/Math.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace nc {

class JsonDocument;

struct NoiseOctave {
    NC_RECORD(NoiseOctave)
    NC_REQUIRED(float, frequency) = 1.0f;  // cycles a second
    NC_REQUIRED(float, amplitude) = 0.0f;
    bool Validate(SchemaReader& reader, const JsonPath& at) const;
};

class NoiseProfile : public Asset {
public:
    // {"position": {"x": [{"frequency": 0.5, "amplitude": 0.01}, ...], "y": [...], "z": [...]},
    //  "rotation": {"x": [...], "y": [...], "z": [...]}}; axes and parts may be left out.
    static std::shared_ptr<NoiseProfile> Decode(const std::filesystem::path& file, std::string& error);
    static std::shared_ptr<NoiseProfile> FromDocument(const JsonDocument& doc, std::string& error);

    // The noise at `time` for a seed: position offsets, then rotation offsets in Euler degrees.
    Vec3 Position(double time, std::uint32_t seed) const { return Sample(0, time, seed); }
    Vec3 Rotation(double time, std::uint32_t seed) const { return Sample(3, time, seed); }

    std::array<std::vector<NoiseOctave>, 6> axes;  // position x, y, z, rotation x, y, z

private:
    Vec3 Sample(int first, double time, std::uint32_t seed) const;
};

// Smooth gradient noise in -1..1, 0 at whole numbers; the same for the same seed everywhere.
float PerlinNoise(double x, std::uint32_t seed);

}  // namespace nc
