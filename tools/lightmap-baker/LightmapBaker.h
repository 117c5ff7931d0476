// Bakes a loaded scene's static lighting into lightmap atlases: direct light with soft shadows, one
// bounce and ambient occlusion, traced with Embree on several threads, the same bytes every time.
#pragma once

#include "engine/image/Image.h"
#include "engine/render/Lightmaps.h"

#include <filesystem>
#include <string>
#include <vector>

namespace nc {

class Scene;

struct BakeSettings {
    int threads = 4;
    int atlasSize = 1024;         // texels a side; the last atlas is cut to the rows it uses
    int shadowSamples = 16;       // rays toward each light, spread over its bulb
    int bounceSamples = 64;       // rays over the hemisphere, for the bounce and the occlusion
    float bulbRadius = 0.2f;      // metres: the size of a point or spot light, for soft shadow edges
    float sunAngle = 0.03f;       // radians: the spread of a directional light
    float occlusionReach = 1.0f;  // metres within which geometry shades the ambient light
};

struct BakeResult {
    LightmapRecord record;
    std::vector<Image> atlases;  // RGB, sRGB-encoded irradiance / kLightmapRange
    long long texels = 0;        // lit texels, gutters excluded
};

// `recordPath` is where the record goes, relative to the content folder (the scene's
// RenderSettings.lightmaps); the atlases go beside it as NAME_0.png, NAME_1.png...
bool BakeLightmaps(Scene& scene, const std::string& recordPath, const BakeSettings& settings, BakeResult& out,
                   std::string& error);
bool WriteBake(const BakeResult& bake, const std::filesystem::path& contentRoot,
               const std::string& recordPath, std::string& error);

}  // namespace nc
