// The game options page's brightness and camera sensitivity: two sliders with their labels, kept in
// the preference store and applied to the scene's brightness effects and the player's look speed.
#pragma once

#include "engine/core/Object.h"
#include "engine/render/ImageEffects.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"

#include <string>
#include <vector>

namespace nc {

class GameSettingsManager : public Component {
    NC_COMPONENT_BODY(GameSettingsManager)
public:
    NC_FIELD(float, brightnessValue) = 0.0f;  // -50, -25, 0, 25 or 50
    NC_FIELD(ui::Slider*, brightnessSilder) = nullptr;
    NC_FIELD(ui::TextLabel*, brightnessTextValue) = nullptr;
    NC_FIELD(std::vector<BrightnessContrastGamma*>, camBrightness);
    NC_FIELD(float, sensetivityCam) = 0.5f;  // 0..1
    NC_FIELD(ui::Slider*, sensetivitySlider) = nullptr;
    NC_FIELD(ui::TextLabel*, sensetivitySliderTextValue) = nullptr;

    static constexpr const char* kSensitivityKey = "camspeed";
    static constexpr const char* kBrightnessKey = "brightness";

    void OnStart() override;
    void SetBrightness();            // the brightness slider's change handler
    void SetPlayerCamSensetivity();  // the sensitivity slider's change handler

    // "0.00": two decimals, as both labels show a slider's position.
    static std::string TwoDecimals(float value);

private:
    void SaveLoadCameraSensetivity();
    void SaveLoadBrightness();
    void DefaultSensetivity();
    void DefaultBrightness();
};

}  // namespace nc
