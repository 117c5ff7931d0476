// The three volumes on the game's own audio page: first run, partial and damaged stores, the
// sliders' limits, and volumes that hold from one scene to the next and across a restart.
#include "engine/audio/AudioMixers.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "game/settings/AudioSettingsManager.h"

#include "SettingsPageFixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>

namespace nc::test {
namespace {

namespace fs = std::filesystem;

// Checks that a volume reads the same wherever it is kept: slider, label, decibel field, mixer
// parameter and store. Tests prepare the store, call Start to bring up the page, move sliders if
// needed and then compare these views through ExpectChannel. A channel is an index from 0 to 2
// shared by the name, key and parameter tables. Calling Start again stands for the next scene, and
// OpenStore before it stands for a restart.
const char* kPage = R"({"name": "options", "objects": [
  {"prefab": "prefabs/ui/audio_options.json", "name": "AudioOptions"}
]})";

// -3.0980394 dB in single precision.
const float kDefaultDb = 20.0f * std::log10(0.7f);

// The three tables run in parallel, so one index must mean the same channel in each. Index 2 is
// "Effects" on the page, "sfx" in the store and "sfxVol" in the mixer.
const char* kChannels[] = {"Master", "Music", "Effects"};
const char* kKeys[] = {"master", "music", "sfx"};
const char* kParameters[] = {"masterVol", "musicVol", "sfxVol"};

class AudioSettingsTest : public SettingsPageFixture<AudioSettingsManager> {
protected:
    AudioSettingsTest() : SettingsPageFixture(kPage, EngineBuilder().Audio(AudioOutput::Silent)) {}
    ui::Slider* Slider(int channel) {
        return engine.ActiveScene()
            ->Find(std::string("AudioOptions/Page/") + kChannels[channel])
            ->GetComponent<ui::Slider>();
    }
    std::string Label(int channel) {
        return engine.ActiveScene()
            ->Find(std::string("AudioOptions/Page/") + kChannels[channel] + "Value")
            ->GetComponent<ui::TextLabel>()
            ->text;
    }
    float Mixer(int channel) {
        AudioMixers& mixers = engine.Context().Get<AudioMixers>();
        // No level the tests expect is above 0 dB, so if the parameter cannot be read this 99
        // fails the comparison as well.
        float db = 99.0f;
        EXPECT_TRUE(mixers.GetFloat(mixers.Mixer("GameMixer"), kParameters[channel], db));
        return db;
    }
    float Decibels(int channel) {
        // The order has to follow kChannels, since the same index picks from both.
        const float* fields[] = {&settings->masterVolumeValue, &settings->musicVolumeValue,
                                 &settings->sfxVolumeValue};
        return *fields[channel];
    }
    // Every view of one channel: slider, label, decibel field, mixer and store.
    void ExpectChannel(int channel, float volume, const std::string& label, float db) {
        SCOPED_TRACE(kChannels[channel]);
        EXPECT_FLOAT_EQ(Slider(channel)->value, volume);
        EXPECT_EQ(Label(channel), label);
        EXPECT_NEAR(Decibels(channel), db, 1e-5f);
        EXPECT_NEAR(Mixer(channel), db, 1e-5f);
        // The fallback of -1 lies outside the range of volumes, so a key that was never stored
        // cannot pass as a match.
        EXPECT_FLOAT_EQ(prefs->GetFloat(kKeys[channel], -1.0f), volume);
    }
};

TEST_F(AudioSettingsTest, FirstRunSetsAndStoresTheDefaultsOnEveryChannel) {
    Start();
    EXPECT_FLOAT_EQ(kDefaultDb, -3.0980394f);
    for (int channel = 0; channel < 3; ++channel) ExpectChannel(channel, 0.7f, "0.70", kDefaultDb);
}

TEST_F(AudioSettingsTest, AStoreMissingAnyVolumeResetsAllThree) {
    // The sets lack two keys, then the master, then the music. One gap is enough to discard the
    // volumes that are there: a stored master of 1.0 still comes back as 0.7.
    const std::vector<std::map<std::string, float>> partial = {
        {{"master", 0.2f}}, {{"music", 0.3f}, {"sfx", 0.4f}}, {{"master", 1.0f}, {"sfx", 0.1f}}};
    for (const auto& stored : partial) {
        fs::remove_all(folder);
        OpenStore();
        for (const auto& [key, value] : stored) prefs->SetFloat(key, value);
        Start();
        for (int channel = 0; channel < 3; ++channel) ExpectChannel(channel, 0.7f, "0.70", kDefaultDb);
    }
}

TEST_F(AudioSettingsTest, StoredVolumesAreAppliedAndLeftAsTheyWere) {
    prefs->SetFloat("master", 1.0f);
    prefs->SetFloat("music", 0.25f);
    prefs->SetFloat("sfx", 0.0001f);
    Start();
    ExpectChannel(0, 1.0f, "1.00", 0.0f);
    ExpectChannel(1, 0.25f, "0.25", 20.0f * std::log10(0.25f));
    // The lowest volume a slider gives is 0.0001, and 20 * log10(0.0001) is -80 dB. The label has
    // two decimals, so it reads 0.00 although the stored value is not zero.
    ExpectChannel(2, 0.0001f, "0.00", -80.0f);
}

TEST_F(AudioSettingsTest, ASliderAtItsEndsStaysAudibleAtTheBottomAndUnboostedAtTheTop) {
    Start();
    for (int channel = 0; channel < 3; ++channel) {
        // Zero has no finite level in decibels, so the bottom of the slider is held at 0.0001. The
        // change must reach every view within this call, as no frame is run before the check.
        Slider(channel)->SetValue(0.0f);
        ExpectChannel(channel, 0.0001f, "0.00", -80.0f);
        Slider(channel)->SetValue(1.0f);
        ExpectChannel(channel, 1.0f, "1.00", 0.0f);
        Slider(channel)->SetValue(0.456f);
        ExpectChannel(channel, 0.456f, "0.46", 20.0f * std::log10(0.456f));
    }
}

// A hand-edited or damaged store: what reaches the mixer is always a level a slider can show.
TEST_F(AudioSettingsTest, DamagedStoredVolumesAreMended) {
    struct Case {
        float stored, volume;
        const char* label;
        float db;
    };
    // Unmended, these would give the mixer minus infinity for 0, no number at all for -3, about
    // +17 dB for 7 and -180 dB for 1e-9. The mended values are the nearest ends of the range,
    // 0.0001 and 1.
    for (const Case& c : {Case{0.0f, 0.0001f, "0.00", -80.0f}, Case{-3.0f, 0.0001f, "0.00", -80.0f},
                          Case{7.0f, 1.0f, "1.00", 0.0f}, Case{1e-9f, 0.0001f, "0.00", -80.0f}}) {
        SCOPED_TRACE(c.stored);
        for (const char* key : kKeys) prefs->SetFloat(key, c.stored);
        Start();
        for (int channel = 0; channel < 3; ++channel) ExpectChannel(channel, c.volume, c.label, c.db);
    }
}

TEST_F(AudioSettingsTest, AStoreThatCannotHoldANumberStartsOnTheDefaults) {
    Log::SetStderrEnabled(false);
    // The open store is let go first, so that a save on its closing cannot land on top of the text
    // written below.
    prefs.reset();
    fs::create_directories(folder);
    std::ofstream(folder / "prefs.json")
        << R"({"floats": {"master": NaN, "music": 0.2, "sfx": 0.2}, "ints": {}})";
    OpenStore();
    Log::SetStderrEnabled(true);
    Start();
    for (int channel = 0; channel < 3; ++channel) ExpectChannel(channel, 0.7f, "0.70", kDefaultDb);
}

TEST_F(AudioSettingsTest, AVolumeHoldsInTheNextSceneAndAfterARestart) {
    Start();
    Slider(1)->SetValue(0.25f);
    const float db = 20.0f * std::log10(0.25f);
    // The store stays open here, so this covers the change of scene alone; the restart comes
    // further down.
    Start();  // the next scene's page
    ExpectChannel(1, 0.25f, "0.25", db);
    ExpectChannel(0, 0.7f, "0.70", kDefaultDb);

    Slider(2)->SetValue(0.5f);
    OpenStore();  // the game quits (saving) and starts again
    Start();
    ExpectChannel(1, 0.25f, "0.25", db);
    // Both changed channels are checked after the restart, one set before the scene change and one
    // after it: 0.5 is about -6.02 dB and 0.25 about -12.04 dB.
    ExpectChannel(2, 0.5f, "0.50", 20.0f * std::log10(0.5f));
}

TEST_F(AudioSettingsTest, APageMissingItsWiringSaysWhatAndLeavesTheVolumesAlone) {
    std::ostringstream trace;
    engine.Context().trace.OpenStream(&trace);
    Log::SetStderrEnabled(false);
    std::string error;
    ASSERT_TRUE(SetSceneFromText(engine, R"({"name": "options", "objects": [
      {"name": "Music", "components": [{"type": "Slider", "value": 0.7,
          "onValueChanged": [{"target": "#Settings:AudioSettingsManager", "op": "ChangeMusicVolume"}]}]},
      {"name": "Settings", "components": [{"type": "AudioSettingsManager", "gameAudioMixer": "GameMixer"}]}]})",
                                 error))
        << error;
    engine.Frame(1.0 / 60.0);
    // The slider is wired to the manager, so moving it does call ChangeMusicVolume. With the
    // manager's own links absent, the call must store nothing.
    engine.ActiveScene()->Find("Music")->GetComponent<ui::Slider>()->SetValue(0.2f);
    Log::SetStderrEnabled(true);
    EXPECT_NE(
        trace.str().find("AudioSettingsManager on Settings: not linked: masterScrollbar, musicScrollbar, "
                         "SfxScrollbar, masterVoulumeValueText, musicVolumeValueText, sfxVolumeValueText"),
        std::string::npos)
        << trace.str();
    // The missing key also shows that the defaults were not written on the way in.
    EXPECT_FALSE(prefs->HasKey("music"));
}

}  // namespace
}  // namespace nc::test
