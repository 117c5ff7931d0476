// The comfort options page as the game ships it: first run, stored and damaged values, and its
// controls applying the camera shake, the scares' limiter and reduced flashing.
#include "engine/anim/AnimationModule.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "game/settings/ComfortSettingsManager.h"

#include "GameFixtures.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace nc::test {
namespace {

namespace fs = std::filesystem;

// Loads the options prefab from the game's content into a scene of its own and checks each choice
// in three places: what the control shows, what the engine does with it, and what the store holds.
// The fixture empties the store and sets up the engine; a test may then seed stored values before
// Start loads the scene, runs a frame and fetches the manager. After that the tests read the
// page's objects by path and work the controls through their own change and click events.
const char* kPage = R"({"name": "options", "objects": [
  {"prefab": "prefabs/ui/comfort_options.json", "name": "Comfort"}
]})";

class ComfortSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(folder);
        prefs = std::make_unique<Prefs>(folder);
        engine.Context().Provide<Prefs>(prefs.get());
        engine.AddModule(animation);
        engine.AddModule(audio);
    }
    // The modules and the store are declared after the engine and so destroyed before it; shutting
    // down here ends their use while they still exist.
    void TearDown() override { engine.Shutdown(); }
    void Start() {
        std::string error;
        ASSERT_TRUE(SetSceneFromText(engine, kPage, error)) << error;
        engine.Frame(1.0 / 60.0);
        // Fetched anew on each call, as a test may load the page several times and the previous
        // pointer belongs to the scene just replaced.
        settings = engine.ActiveScene()->ComponentsOf<ComfortSettingsManager>().front();
    }
    template <class T>
    T* On(const char* path) {
        return engine.ActiveScene()->Find(std::string("Comfort/Page/") + path)->GetComponent<T>();
    }
    float Shake() { return engine.Context().Get<CameraShake>().intensity; }
    // Null means the group has no limiter, which is how the tests read the comfort option as off.
    const PeakLimit* ScareLimiter() {
        AudioMixers& mixers = audio.Mixers();
        return mixers.GroupLimiter(mixers.Resolve(mixers.Group("Scares")));
    }
    // Which of a switch's two buttons is painted as the current choice.
    bool PaintedOn(const char* control) {
        const std::string path = control;
        const bool on = On<ui::Image>((path + "/On").c_str())->sprite == settings->activeSprite;
        const bool off = On<ui::Image>((path + "/Off").c_str())->sprite == settings->activeSprite;
        // Both buttons are compared, so a switch with two active buttons, or none, fails here
        // instead of passing as on or off.
        EXPECT_NE(on, off) << control << ": exactly one button is active";
        return on;
    }

    // The process id keeps test processes running side by side out of each other's store.
    const fs::path folder = fs::path(NC_TEST_TMP) / ("comfort-prefs-" + std::to_string(::getpid()));
    Engine engine{NC_SOURCE_DIR "/content"};
    AnimationModule animation;
    AudioModule audio{AudioOutput::Loopback};
    std::unique_ptr<Prefs> prefs;
    ComfortSettingsManager* settings = nullptr;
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
    // Filling the controls with defaults must not count as a choice, so no key may appear just
    // from opening the page.
    for (const char* key : {"shake", "scarecomfort", "reduceflashing"})
        EXPECT_FALSE(prefs->HasKey(key)) << key;
}

TEST_F(ComfortSettingsTest, StoredChoicesAreShownAndAppliedAndDamagedOnesHeldInRange) {
    // Shake is held to 0..1: 7 is shown as 1 and -2 as 0, while a stored 0 stays 0 and is not
    // mistaken for a missing value.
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
        ASSERT_NE(ScareLimiter(), nullptr);
        EXPECT_FLOAT_EQ(ScareLimiter()->capDb, -12.0f);
        EXPECT_TRUE(PaintedOn("ScareComfort"));
        EXPECT_TRUE(PaintedOn("ReduceFlashing"));
        EXPECT_TRUE(ComfortSettingsManager::ReduceFlashing(engine.Context()));
    }
}

TEST_F(ComfortSettingsTest, TheControlsApplyAndStoreAtOnce) {
    Start();
    On<ui::Slider>("Shake")->SetValue(0.4f);
    EXPECT_FLOAT_EQ(Shake(), 0.4f);
    EXPECT_EQ(On<ui::TextLabel>("ShakeValue")->text, "0.40");
    // The fallback of -1 differs from the expected value, so a key that was never written cannot
    // pass.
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
    // Switching off stores a 0 rather than removing the key.
    EXPECT_EQ(prefs->GetInt("scarecomfort", -1), 0);
    EXPECT_EQ(prefs->GetInt("reduceflashing", -1), 0);
    EXPECT_FALSE(PaintedOn("ScareComfort"));
    EXPECT_FALSE(PaintedOn("ReduceFlashing"));
    for (const char* key : {"master", "music", "sfx", "brightness", "camspeed", "quality", "effect", "lang"})
        EXPECT_FALSE(prefs->HasKey(key)) << key << ": the page leaves the other settings alone";
}

}  // namespace
}  // namespace nc::test
