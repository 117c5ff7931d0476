// Scene-wide lighting settings: ambient light, exponential fog and the sky.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/render/Material.h"
#include "engine/render/Roster.h"

#include <memory>

namespace nc {

class RenderSettings : public Component {
    NC_COMPONENT_BODY(RenderSettings)
public:
    Color ambientLight{0.2f, 0.2f, 0.2f, 1.0f};
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float fogDensity = 0.01f;          // the share of light kept after d metres is exp(-density * d)
    std::shared_ptr<Material> skybox;  // a "skybox" material, for cameras that clear to the sky

    void OnEnable() override;
    void OnDisable() override;
    ~RenderSettings() override;
};

// A camera's own sky, in place of the scene's.
class Skybox : public Component {
    NC_COMPONENT_BODY(Skybox)
public:
    std::shared_ptr<Material> material;
};

}  // namespace nc
