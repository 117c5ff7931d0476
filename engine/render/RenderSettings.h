// Scene-wide lighting settings: ambient light, exponential fog and the sky.
#pragma once

#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>
#include <vector>

namespace nc {

class RenderSettings : public Component {
    NC_COMPONENT_BODY(RenderSettings)
public:
    NC_FIELD(Color, ambientLight){0.2f, 0.2f, 0.2f, 1.0f};
    NC_FIELD(bool, fog) = false;
    NC_FIELD(Color, fogColor){0.5f, 0.5f, 0.5f, 1.0f};
    NC_FIELD(float, fogDensity) = 0.01f;  // the share of light kept after d metres is exp(-density * d)
    NC_FIELD(std::shared_ptr<Material>, skybox);  // a "skybox" material, for cameras that clear to the sky
    // The record of the scene's baked lighting, relative to the content folder; empty for none.
    NC_FIELD(std::string, lightmaps);
    NC_FIELD(float, lightmapTexelsPerMetre) = 8.0f;  // how finely the bake lays out its charts

    // The lightmap atlases by index, once the bake is applied (Lightmaps.h).
    std::vector<std::shared_ptr<Texture2D>> lightmapTextures;
};

// A camera's own sky, in place of the scene's.
class Skybox : public Component {
    NC_COMPONENT_BODY(Skybox)
public:
    NC_FIELD(std::shared_ptr<Material>, material);
};

}  // namespace nc
