// Loading, defaulting and applying brightness and camera sensitivity.
#include "game/settings/GameSettingsManager.h"

#include "engine/core/Context.h"
#include "engine/core/Register.h"
#include "engine/prefs/Prefs.h"

#include <algorithm>
#include <cstdio>

namespace nc {

// Two sliders drive brightness and camera sensitivity, and the preference store keeps both between
// runs. At start each setting is read from the store, or given its default and written there when
// its key is absent. From then on the change handlers take the slider's value, refresh the label
// and store the result. Brightness is stored as an amount from -50 to 50 while its label shows the
// slider position, so the two tables convert between them.
NC_COMPONENT(GameSettingsManager, NC_OP(SetBrightness), NC_OP(SetPlayerCamSensetivity))

namespace {

// The brightness slider's five positions and the amounts they stand for.
constexpr float kPositions[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
// Entry i pairs with position i, so both tables need the same length and order. The values are
// exact in binary, which lets std::find match them by equality.
constexpr float kAmounts[] = {-50.0f, -25.0f, 0.0f, 25.0f, 50.0f};

}  // namespace

std::string GameSettingsManager::TwoDecimals(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    return text;
}

void GameSettingsManager::OnStart() {
    SaveLoadCameraSensetivity();
    SaveLoadBrightness();
}

void GameSettingsManager::SaveLoadCameraSensetivity() {
    Prefs& prefs = Context().Get<Prefs>();
    if (!prefs.HasKey(kSensitivityKey)) return DefaultSensetivity();
    // A damaged or hand-edited store may hold anything: the setting stays what a slider can show.
    const float stored = prefs.GetFloat(kSensitivityKey, 0.5f);
    sensetivityCam = std::clamp(stored, 0.0f, 1.0f);
    sensetivitySlider->SetValue(sensetivityCam);
    sensetivitySliderTextValue->SetText(TwoDecimals(sensetivityCam));
}

void GameSettingsManager::DefaultSensetivity() {
    sensetivitySlider->SetValue(0.5f);
    // Read back from the slider, so the field, label and store agree with what it holds.
    sensetivityCam = sensetivitySlider->value;
    sensetivitySliderTextValue->SetText(TwoDecimals(sensetivityCam));
    Context().Get<Prefs>().SetFloat(kSensitivityKey, sensetivityCam);
}

void GameSettingsManager::SaveLoadBrightness() {
    Prefs& prefs = Context().Get<Prefs>();
    if (!prefs.HasKey(kBrightnessKey)) return DefaultBrightness();
    const float stored = prefs.GetFloat(kBrightnessKey, 0.0f);
    brightnessValue = stored;
    // Moving the slider runs SetBrightness through its binding, which applies the amount.
    const float* amount = std::find(std::begin(kAmounts), std::end(kAmounts), brightnessValue);
    // An amount outside the table is placed proportionally: 10 gives (10 + 50) / 100 = 0.6.
    const float position = amount != std::end(kAmounts)
                               ? kPositions[amount - kAmounts]
                               : std::clamp((brightnessValue + 50.0f) / 100.0f, 0.0f, 1.0f);
    brightnessSilder->SetValue(position);
    brightnessTextValue->SetText(TwoDecimals(brightnessSilder->value));
}

void GameSettingsManager::DefaultBrightness() {
    brightnessSilder->SetValue(0.5f);
    brightnessValue = 0.0f;
    brightnessTextValue->SetText(TwoDecimals(brightnessSilder->value));
    Context().Get<Prefs>().SetFloat(kBrightnessKey, 0.0f);
}

void GameSettingsManager::SetBrightness() {
    // The amount already held matters when the position is none of the five: a loaded 10 puts the
    // slider at 0.6, nothing matches, and 10 is kept, applied and stored. The clamp bounds such a
    // kept amount.
    brightnessValue = std::clamp(brightnessValue, -50.0f, 50.0f);
    const float position = brightnessSilder->value;
    const float* at = std::find(std::begin(kPositions), std::end(kPositions), position);
    if (at != std::end(kPositions)) brightnessValue = kAmounts[at - kPositions];
    for (BrightnessContrastGamma* effect : camBrightness)
        if (effect) effect->brightness = brightnessValue;
    brightnessTextValue->SetText(TwoDecimals(position));
    Context().Get<Prefs>().SetFloat(kBrightnessKey, brightnessValue);
}

void GameSettingsManager::SetPlayerCamSensetivity() {
    sensetivityCam = sensetivitySlider->value;
    sensetivitySliderTextValue->SetText(TwoDecimals(sensetivityCam));
    Context().Get<Prefs>().SetFloat(kSensitivityKey, sensetivityCam);
}

}  // namespace nc
