// The graphics page's quality level and effects switch: applied to the engine's quality presets,
// kept in the preference store and read back when the scene starts.
#pragma once

#include "engine/core/Object.h"

namespace nc {

class QualitySettingsManager : public Component {
    NC_COMPONENT_BODY(QualitySettingsManager)
public:
    NC_FIELD(int, graphiqueIndex) = kUltra;  // the level last applied: 0 low, 1 medium, 2 high, 3 ultra
    NC_FIELD(int, effectIndex) = kEffectOn;  // 0 effects on, 1 effects off

    static constexpr const char* kQualityKey = "quality";
    static constexpr const char* kEffectKey = "effect";
    static constexpr int kLow = 0;
    static constexpr int kMedium = 1;
    static constexpr int kHigh = 2;
    static constexpr int kUltra = 3;
    static constexpr int kEffectOn = 0;
    static constexpr int kEffectOff = 1;

    void OnStart() override;
    void LoadQualityData();
    void SetQualityToUltra() { ApplyQuality(kUltra); }
    void SetQualityToHigh() { ApplyQuality(kHigh); }
    void SetQualityToMedium() { ApplyQuality(kMedium); }
    void SetQualityToLow() { ApplyQuality(kLow); }
    void EnableEffect() { ChooseEffect(kEffectOn); }
    void DisableEffect() { ChooseEffect(kEffectOff); }

private:
    void SaveLoadQuality();
    void SaveLoadEffect();
    void LoadEffectData();
    void ApplyQuality(int level);
    void ChooseEffect(int index);
};

}  // namespace nc
