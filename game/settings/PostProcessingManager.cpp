// The effects switch applied to the scene's post-processing object.
#include "game/settings/PostProcessingManager.h"

#include "engine/core/Register.h"

namespace nc {

NC_COMPONENT(PostProcessingManager)

void PostProcessingManager::Tick() {
    ppp->SetActive(settingsManager->effectIndex == QualitySettingsManager::kEffectOn);
}

}  // namespace nc
