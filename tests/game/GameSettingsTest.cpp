// Brightness and camera sensitivity: first run, stored values, the slider handlers and damaged values.
#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "game/settings/GameSettingsManager.h"

#include "SettingsPageFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace nc::test {
namespace {

namespace fs = std::filesystem;

// The options page as a scene file: both sliders bound to their handlers, two cameras' effects.
const char* kPage = R"({"name": "options", "objects": [
  {"name": "CamA", "components": [{"type": "BrightnessContrastGamma"}]},
  {"name": "CamB", "components": [{"type": "BrightnessContrastGamma"}]},
  {"name": "Brightness", "components": [{"type": "Slider", "value": 0.5, "step": 0.25,
      "onValueChanged": [{"target": "#Settings:GameSettingsManager", "op": "SetBrightness"}]}]},
  {"name": "BrightnessLabel", "components": [{"type": "TextLabel"}]},
  {"name": "Sensitivity", "components": [{"type": "Slider", "value": 0.5,
      "onValueChanged": [{"target": "#Settings:GameSettingsManager", "op": "SetPlayerCamSensetivity"}]}]},
  {"name": "SensitivityLabel", "components": [{"type": "TextLabel"}]},
  {"name": "Settings", "components": [{"type": "GameSettingsManager",
      "brightnessSilder": "#Brightness:Slider", "brightnessTextValue": "#BrightnessLabel:TextLabel",
      "camBrightness": ["#CamA:BrightnessContrastGamma", "#CamB:BrightnessContrastGamma"],
      "sensetivitySlider": "#Sensitivity:Slider", "sensetivitySliderTextValue": "#SensitivityLabel:TextLabel"}]}
]})";

// Runs the settings manager on the page above. Cases store preferences before Start to act as an
// earlier session, or move the sliders after it to act as the player, then compare the stored
// amount, the label, the camera effects and the manager's own field.
class GameSettingsTest : public SettingsPageFixture<GameSettingsManager> {
protected:
    GameSettingsTest() : SettingsPageFixture(kPage, {}, NC_TEST_TMP) {}
    // Reads the effect component itself, so a value that was only stored and never applied is
    // noticed.
    float Effect(const char* camera) { return On<BrightnessContrastGamma>(camera)->brightness; }
    std::string Label(const char* object) { return On<ui::TextLabel>(object)->text; }
};

TEST_F(GameSettingsTest, FirstRunWritesTheDefaultsAndShowsThem) {
    Start();
    // The fallback of -1 is outside what either check expects, so a key that was never written
    // cannot pass for a default.
    EXPECT_FLOAT_EQ(prefs->GetFloat("camspeed", -1.0f), 0.5f);
    EXPECT_FLOAT_EQ(prefs->GetFloat("brightness", -1.0f), 0.0f);
    // The slider's middle stands for brightness 0. The amount is (position - 0.5) * 100, so 0
    // gives -50, 0.75 gives 25 and 1 gives 50.
    EXPECT_FLOAT_EQ(On<ui::Slider>("Brightness")->value, 0.5f);
    EXPECT_FLOAT_EQ(On<ui::Slider>("Sensitivity")->value, 0.5f);
    EXPECT_EQ(Label("BrightnessLabel"), "0.50");
    EXPECT_EQ(Label("SensitivityLabel"), "0.50");
}

TEST_F(GameSettingsTest, StoredBrightnessMovesTheSliderWhichAppliesIt) {
    // Both values must be stored before Start, which is when the manager reads them. Brightness 25
    // belongs to position 25 / 100 + 0.5 = 0.75, which is also one of the slider's 0.25 steps.
    prefs->SetFloat("brightness", 25.0f);
    prefs->SetFloat("camspeed", 0.3f);
    Start();
    EXPECT_FLOAT_EQ(On<ui::Slider>("Brightness")->value, 0.75f);
    EXPECT_EQ(Label("BrightnessLabel"), "0.75");
    EXPECT_FLOAT_EQ(Effect("CamA"), 25.0f);
    // The second camera is checked too, since the manager drives a list of effects and not just
    // its first entry.
    EXPECT_FLOAT_EQ(Effect("CamB"), 25.0f);
    EXPECT_FLOAT_EQ(prefs->GetFloat("brightness"), 25.0f) << "loading never changes the stored amount";
    EXPECT_FLOAT_EQ(settings->sensetivityCam, 0.3f);
    EXPECT_EQ(Label("SensitivityLabel"), "0.30");
}

TEST_F(GameSettingsTest, SlidersStoreAndApplyWhatThePlayerChooses) {
    Start();
    On<ui::Slider>("Brightness")->SetValue(0.0f);
    EXPECT_FLOAT_EQ(prefs->GetFloat("brightness"), -50.0f);
    EXPECT_FLOAT_EQ(Effect("CamA"), -50.0f);
    EXPECT_EQ(Label("BrightnessLabel"), "0.00") << "the label shows the position, not the amount";
    On<ui::Slider>("Sensitivity")->SetValue(0.0f);
    // A sensitivity of 0 is a real choice, and the fallback of -1 tells it from a missing key.
    EXPECT_FLOAT_EQ(prefs->GetFloat("camspeed", -1.0f), 0.0f);
    EXPECT_FLOAT_EQ(settings->sensetivityCam, 0.0f);

    settings->camBrightness.clear();  // no effects to drive: still stored and shown
    On<ui::Slider>("Brightness")->SetValue(1.0f);
    EXPECT_FLOAT_EQ(prefs->GetFloat("brightness"), 50.0f);
    EXPECT_EQ(Label("BrightnessLabel"), "1.00");
}

TEST_F(GameSettingsTest, DamagedSensitivityStaysWithinWhatTheSliderShows) {
    // One value lies above the slider's range and one below: 7 is held to 1 and -3 to 0. Start
    // runs in each pass so that the newly stored value is the one loaded.
    for (auto [stored, expected] : {std::pair{7.0f, 1.0f}, std::pair{-3.0f, 0.0f}}) {
        prefs->SetFloat("camspeed", stored);
        Start();
        EXPECT_FLOAT_EQ(settings->sensetivityCam, expected) << stored;
    }
}

}  // namespace
}  // namespace nc::test
