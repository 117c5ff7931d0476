// Shows the scene's post-processing object while the effects switch is on, hides it otherwise,
// every frame.
#pragma once

#include "engine/core/Object.h"
#include "game/settings/QualitySettingsManager.h"

namespace nc {

class PostProcessingManager : public Component {
    NC_COMPONENT_BODY(PostProcessingManager)
public:
    NC_FIELD(SceneObject*, ppp) = nullptr;
    NC_FIELD(QualitySettingsManager*, settingsManager) = nullptr;

    void Tick() override;
};

}  // namespace nc
