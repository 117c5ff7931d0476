// Scene-wide lighting settings: ambient light, exponential fog and the sky.
#pragma once

#include "engine/core/Object.h"
#include "engine/render/Material.h"

#include <memory>

namespace nc {

class RenderSettings : public Component {
    NC_COMPONENT_BODY(RenderSettings)
public:
    NC_FIELD(Color, ambientLight){0.2f, 0.2f, 0.2f, 1.0f};
    NC_FIELD(bool, fog) = false;
    NC_FIELD(Color, fogColor){0.5f, 0.5f, 0.5f, 1.0f};
    NC_FIELD(float, fogDensity) = 0.01f;  // the share of light kept after d metres is exp(-density * d)
    NC_FIELD(std::shared_ptr<Material>, skybox);  // a "skybox" material, for cameras that clear to the sky
};

// A camera's own sky, in place of the scene's.
class Skybox : public Component {
    NC_COMPONENT_BODY(Skybox)
public:
    NC_FIELD(std::shared_ptr<Material>, material);
};

}  // namespace nc
