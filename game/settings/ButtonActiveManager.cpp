// A choice button following the stored setting it stands for.
#include "game/settings/ButtonActiveManager.h"

#include "engine/core/Context.h"
#include "engine/core/Register.h"
#include "engine/prefs/Prefs.h"
#include "game/settings/QualitySettingsManager.h"

namespace nc {

NC_COMPONENT(ButtonActiveManager, NC_OP(ActiveBtn))

void ButtonActiveManager::Tick() {
    // The stored choice wins every frame, whatever painted the button in between.
    if (isEffect && StoredEquals(QualitySettingsManager::kEffectKey)) isActive = true;
    if (isGraphique && StoredEquals(QualitySettingsManager::kQualityKey)) isActive = true;
    if (!isActive) return;
    activeButton->ActiveImageBtn(imageBtn);
    activeButton->ActiveTextBtn(textBtn);
    if (isEffect)
        activeButton->effectLastBtn = this;
    else if (isGraphique)
        activeButton->graphiqueLastBtn = this;
    else
        activeButton->langugeLastBtn = this;
}

bool ButtonActiveManager::StoredEquals(const char* key) const {
    const Prefs& prefs = Context().Get<Prefs>();
    return prefs.HasKey(key) && prefs.GetInt(key) == buttonIndex;
}

}  // namespace nc
