// Loading, defaulting and applying the quality level and the effects switch.
#include "game/settings/QualitySettingsManager.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/QualitySettings.h"

#include <algorithm>
#include <string>

namespace nc {

NC_COMPONENT(QualitySettingsManager, NC_OP(LoadQualityData), NC_OP(SetQualityToUltra),
             NC_OP(SetQualityToHigh), NC_OP(SetQualityToMedium), NC_OP(SetQualityToLow), NC_OP(EnableEffect),
             NC_OP(DisableEffect))

void QualitySettingsManager::OnStart() {
    SaveLoadQuality();
    SaveLoadEffect();
}

void QualitySettingsManager::SaveLoadQuality() {
    if (Context().Get<Prefs>().HasKey(kQualityKey)) return LoadQualityData();
    SetQualityToUltra();
}

void QualitySettingsManager::SaveLoadEffect() {
    if (Context().Get<Prefs>().HasKey(kEffectKey)) return LoadEffectData();
    EnableEffect();
}

void QualitySettingsManager::LoadQualityData() {
    const int stored = Context().Get<Prefs>().GetInt(kQualityKey, kUltra);
    // A hand-edited or damaged store may hold any number: the level stays one the presets have, and
    // the store is left as it is (loading never writes).
    const int level = std::clamp(stored, kLow, kUltra);
    if (level != stored)
        Log::Warning("preferences: \"quality\" " + std::to_string(stored) +
                     " is not a quality level (0..3): using " + std::to_string(level));
    Context().Get<QualitySettings>().SetLevel(level, true);
    graphiqueIndex = level;
}

void QualitySettingsManager::LoadEffectData() {
    effectIndex = Context().Get<Prefs>().GetInt(kEffectKey, kEffectOn);
}

void QualitySettingsManager::ApplyQuality(int level) {
    Context().Get<QualitySettings>().SetLevel(level, true);
    Context().Get<Prefs>().SetInt(kQualityKey, level);
    graphiqueIndex = level;
}

void QualitySettingsManager::ChooseEffect(int index) {
    effectIndex = index;
    Context().Get<Prefs>().SetInt(kEffectKey, index);
}

}  // namespace nc
