// The comfort options page as the game ships it: first run, stored and damaged values, and its
// controls applying the camera shake, the scares' limiter and reduced flashing.
#include "engine/anim/AnimationModule.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "game/settings/ComfortSettingsManager.h"

#include "SettingsPageFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace nc::test {
namespace {

namespace fs = std::filesystem;

// Drives the shipped comfort prefab through its own sliders and buttons. Each case puts any stored
// values in the prefs, calls Start, and then compares what the widgets show with the live state
// behind them: the camera shake's intensity, the limiter on the Scares group and the
// ReduceFlashing query. Where a case is about storing, it also reads the prefs keys. The widgets
// are found by path inside the prefab, so renaming an object there breaks these lookups.
const char* kPage = R"({"name": "options", "objects": [
  {"prefab": "prefabs/ui/comfort_options.json", "name": "Comfort"}
]})";

class ComfortSettingsTest : public SettingsPageFixture<ComfortSettingsManager> {
protected:
    ComfortSettingsTest() : SettingsPageFixture(kPage, EngineBuilder().Audio().Animation()) {}
    template <class T>
    T* On(const std::string& path) {
        // The qualified name picks the base lookup; a plain On<T> would call this function again
        // without end. "Shake" becomes "Comfort/Page/Shake".
        return SettingsPageFixture::On<T>("Comfort/Page/" + path);
    }
    float Shake() { return engine.Context().Get<CameraShake>().intensity; }
    // Null stands for scare comfort being off. The tests ask again after each change instead of
    // keeping the pointer.
    const PeakLimit* ScareLimiter() {
        AudioMixers& mixers = modules->Audio().Mixers();
        return mixers.GroupLimiter(mixers.Resolve(mixers.Group("Scares")));
    }
    // Which of a switch's two buttons is painted as the current choice.
    bool PaintedOn(const char* control) {
        const std::string path = control;
        const bool on = On<ui::Image>(path + "/On")->sprite == settings->activeSprite;
        const bool off = On<ui::Image>(path + "/Off")->sprite == settings->activeSprite;
        // Both buttons are compared because the returned value alone would hide a half-painted
        // switch: with both painted it would still be true, with neither still false.
        EXPECT_NE(on, off) << control << ": exactly one button is active";
        return on;
    }
};

TEST_F(ComfortSettingsTest, AFirstRunShowsTheDefaultsAndStoresNothing) {
    Start();
    EXPECT_FLOAT_EQ(On<ui::Slider>("Shake")->value, 1.0f);
    EXPECT_EQ(On<ui::TextLabel>("ShakeValue")->text, "1.00");
    EXPECT_FLOAT_EQ(Shake(), 1.0f);
    EXPECT_EQ(ScareLimiter(), nullptr);
    EXPECT_FALSE(PaintedOn("ScareComfort"));
    EXPECT_FALSE(PaintedOn("ReduceFlashing"));
    EXPECT_FALSE(ComfortSettingsManager::ReduceFlashing(engine.Context()));
    // Showing the defaults must not pass through the path that stores a choice, or a first run
    // would leave these keys behind.
    for (const char* key : {"shake", "scarecomfort", "reduceflashing"})
        EXPECT_FALSE(prefs->HasKey(key)) << key;
}

TEST_F(ComfortSettingsTest, StoredChoicesAreShownAndAppliedAndDamagedOnesHeldInRange) {
    // The range is 0 to 1: 0.25 and 0 pass unchanged, 7 is held to 1 and -2 to 0.
    const struct {
        float stored;
        float shown;
    } shakes[] = {{0.25f, 0.25f}, {0.0f, 0.0f}, {7.0f, 1.0f}, {-2.0f, 0.0f}};
    for (const auto& c : shakes) {
        SCOPED_TRACE("stored shake " + std::to_string(c.stored));
        prefs->SetFloat("shake", c.stored);
        prefs->SetInt("scarecomfort", 1);
        prefs->SetInt("reduceflashing", 3);  // any other value than 0 is on
        Start();
        EXPECT_FLOAT_EQ(On<ui::Slider>("Shake")->value, c.shown);
        EXPECT_FLOAT_EQ(Shake(), c.shown);
        // An assertion, since the next check reads through the pointer.
        ASSERT_NE(ScareLimiter(), nullptr);
        EXPECT_FLOAT_EQ(ScareLimiter()->capDb, -12.0f);
        EXPECT_TRUE(PaintedOn("ScareComfort"));
        EXPECT_TRUE(PaintedOn("ReduceFlashing"));
        EXPECT_TRUE(ComfortSettingsManager::ReduceFlashing(engine.Context()));
    }
}

TEST_F(ComfortSettingsTest, TheControlsApplyAndStoreAtOnce) {
    Start();
    // No manager method is called here, so the shake, label and store can only follow through the
    // slider's own binding.
    On<ui::Slider>("Shake")->SetValue(0.4f);
    EXPECT_FLOAT_EQ(Shake(), 0.4f);
    EXPECT_EQ(On<ui::TextLabel>("ShakeValue")->text, "0.40");
    EXPECT_FLOAT_EQ(prefs->GetFloat("shake", -1.0f), 0.4f);
    // The buttons as the page binds them.
    On<ui::Button>("ScareComfort/On")->onClick.Invoke();
    ASSERT_NE(ScareLimiter(), nullptr);
    EXPECT_EQ(prefs->GetInt("scarecomfort", -1), 1);
    EXPECT_TRUE(PaintedOn("ScareComfort"));
    On<ui::Button>("ReduceFlashing/On")->onClick.Invoke();
    EXPECT_TRUE(ComfortSettingsManager::ReduceFlashing(engine.Context()));
    EXPECT_TRUE(PaintedOn("ReduceFlashing"));
    On<ui::Button>("ScareComfort/Off")->onClick.Invoke();
    On<ui::Button>("ReduceFlashing/Off")->onClick.Invoke();
    EXPECT_EQ(ScareLimiter(), nullptr);
    // Off is stored as 0, not by removing the key, which would give the fallback of -1.
    EXPECT_EQ(prefs->GetInt("scarecomfort", -1), 0);
    EXPECT_EQ(prefs->GetInt("reduceflashing", -1), 0);
    EXPECT_FALSE(PaintedOn("ScareComfort"));
    EXPECT_FALSE(PaintedOn("ReduceFlashing"));
    for (const char* key : {"master", "music", "sfx", "brightness", "camspeed", "quality", "effect", "lang"})
        EXPECT_FALSE(prefs->HasKey(key)) << key << ": the page leaves the other settings alone";
}

}  // namespace
}  // namespace nc::test
