// The quality level and effects switch: first run, stored values, the choices, a damaged level and
// the post-processing object following the switch from a scene's first frame on.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/QualitySettings.h"
#include "game/settings/QualitySettingsManager.h"

#include "ContentFolder.h"
#include "GameFixtures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>

namespace nc::test {
namespace {

namespace fs = std::filesystem;

// A menu with the settings alone and a level whose post-processing object follows them.
fs::path QualityGame() {
    return ContentFolder("quality-game")
        .Scene(
            1, "menu",
            R"({"name": "menu", "objects": [{"name": "Settings", "components": [{"type": "QualitySettingsManager"}]}]})")
        .Scene(2, "level", R"({"name": "level", "objects": [
      {"name": "PostProcessing"},
      {"name": "Quality", "components": [{"type": "PostProcessingManager", "ppp": "#PostProcessing",
          "settingsManager": "#Quality/Settings:QualitySettingsManager"}],
       "children": [{"name": "Settings", "components": [{"type": "QualitySettingsManager"}]}]}]})")
        .Root();
}

// Fixture for the cases below: a fresh preference store, a quality object owned by the test and an
// engine over the small game above. Each case puts values in `prefs` first where it needs them,
// then calls Start, because the settings component reads them as its scene starts.
class QualitySettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is named after the process only, so cases run in one process share it, and no
        // teardown empties it. Without this, keys stored by an earlier case would spoil the
        // first-run checks.
        fs::remove_all(prefsFolder);
        prefs = std::make_unique<Prefs>(prefsFolder);
        // Both services go into the context before any scene loads, since the scene's components
        // look for them there.
        engine.Context().Provide<Prefs>(prefs.get());
        engine.Context().Provide<QualitySettings>(&quality);
        std::string error;
        ASSERT_TRUE(engine.LoadCatalogue(error)) << error;
        // What the renderer would draw: the object as it stands when the frame's cameras run.
        engine.Schedule(Stage::Render, [this] {
            // The menu scene has no such object, so frames run there record nothing.
            if (SceneObject* ppp = engine.ActiveScene()->Find("PostProcessing"))
                renderedWithEffects.push_back(ppp->ActiveInHierarchy());
        });
    }
    // Loads a scene and runs its first frame, so that its settings start.
    void Start(int scene) {
        std::string error;
        ASSERT_TRUE(engine.LoadSceneNow(scene, error)) << error;
        // Cleared between the load and the frame, so the first entry belongs to this scene's own
        // first frame and nothing from the previous scene remains.
        renderedWithEffects.clear();
        engine.Frame(1.0 / 60.0);
        // The component belongs to the scene just loaded. Every Start replaces the pointer, and
        // one copied before a later Start must not be used after it.
        settings = engine.ActiveScene()->ComponentsOf<QualitySettingsManager>().front();
    }
    // Returns -100 for an absent key. No case stores that number, so a missing key can't be
    // mistaken for level 0 or for the damaged -2.
    int Stored(const char* key) { return prefs->HasKey(key) ? prefs->GetInt(key) : -100; }

    const fs::path prefsFolder = fs::path(NC_TEST_TMP) / ("quality-prefs-" + std::to_string(getpid()));
    Engine engine{QualityGame()};
    std::unique_ptr<Prefs> prefs;
    QualitySettings quality;
    QualitySettingsManager* settings = nullptr;
    std::vector<bool> renderedWithEffects;
};

TEST_F(QualitySettingsTest, FirstRunAppliesUltraWritesBothKeysAndShowsTheEffects) {
    // Starts away from the expected 3, so the check below passes only if the settings applied the
    // level themselves.
    quality.SetLevel(0);
    Start(2);
    EXPECT_EQ(quality.GetLevel(), 3);
    EXPECT_EQ(settings->graphiqueIndex, 3);
    // The effect index runs opposite to a usual flag: 0 shows the effects and 1 hides them.
    EXPECT_EQ(settings->effectIndex, 0);
    EXPECT_EQ(Stored("quality"), 3);
    EXPECT_EQ(Stored("effect"), 0);
    EXPECT_EQ(renderedWithEffects, std::vector<bool>{true});
}

TEST_F(QualitySettingsTest, EffectsTurnedOffInTheMenuAreOffInEveryFrameOfTheLevel) {
    Start(1);
    // The menu has nothing to hide, so the choice can reach the level only through the store.
    settings->DisableEffect();
    EXPECT_EQ(Stored("effect"), 1);
    Start(2);
    RunSeconds(engine, 0.5);
    // Start ran one frame and the half second adds 30 at 60 frames a second, which makes 31
    // entries, all of them false.
    EXPECT_EQ(renderedWithEffects, std::vector<bool>(31, false))
        << "not even the level's first frame shows them";

    // `settings` is now the level's own component, since the second Start replaced the menu's.
    settings->EnableEffect();
    EXPECT_FALSE(engine.ActiveScene()->Find("PostProcessing")->ActiveSelf())
        << "the object follows on the next frame";
    engine.Frame(1.0 / 60.0);
    EXPECT_TRUE(renderedWithEffects.back());
}

TEST_F(QualitySettingsTest, AStoreHoldingOneKeyFillsInOnlyTheOther) {
    prefs->SetInt("quality", 1);
    Start(2);
    EXPECT_EQ(quality.GetLevel(), 1);
    EXPECT_EQ(Stored("quality"), 1);
    EXPECT_EQ(Stored("effect"), 0);

    // Now the other way round: the quality key is gone and the effect key holds 1, so the level
    // must fall back to 3 while the effects stay off.
    prefs->DeleteKey("quality");
    prefs->SetInt("effect", 1);
    quality.SetLevel(0);
    Start(2);
    EXPECT_EQ(quality.GetLevel(), 3);
    EXPECT_EQ(Stored("quality"), 3);
    EXPECT_EQ(settings->effectIndex, 1);
    EXPECT_EQ(Stored("effect"), 1);
    EXPECT_EQ(renderedWithEffects, std::vector<bool>{false});
}

TEST_F(QualitySettingsTest, EachChoiceAppliesStoresAndRemembersItsLevel) {
    Start(1);
    // Captureless lambdas convert to plain function pointers, so one table can hold all four
    // calls. The first run leaves level 3, so starting with 0 makes every step a real change.
    const struct {
        void (*choose)(QualitySettingsManager&);
        int level;
    } choices[] = {{[](QualitySettingsManager& m) { m.SetQualityToLow(); }, 0},
                   {[](QualitySettingsManager& m) { m.SetQualityToMedium(); }, 1},
                   {[](QualitySettingsManager& m) { m.SetQualityToHigh(); }, 2},
                   {[](QualitySettingsManager& m) { m.SetQualityToUltra(); }, 3}};
    for (const auto& c : choices) {
        c.choose(*settings);
        EXPECT_EQ(quality.GetLevel(), c.level);
        EXPECT_EQ(Stored("quality"), c.level);
        EXPECT_EQ(settings->graphiqueIndex, c.level);
    }
    // The loop ended on level 3, so the next call changes no level. Only a higher version number
    // can show that it was applied again.
    const std::uint64_t targets = quality.TargetsVersion();
    settings->SetQualityToUltra();
    EXPECT_GT(quality.TargetsVersion(), targets)
        << "the same choice again is applied again, expensive changes too";
    EXPECT_EQ(quality.GetLevel(), 3);
}

TEST_F(QualitySettingsTest, AStoredLevelOutsideThePresetsIsClampedAndLeftInTheStore) {
    std::vector<std::string> warnings;
    Log::SetStderrEnabled(false);
    // The sink takes messages of any level, so the count of two below also fails on an unexpected
    // extra line. It holds a reference to the local `warnings` and must be removed before this
    // function returns.
    const int sink = Log::AddSink([&warnings](Log::Level, std::string_view m) { warnings.emplace_back(m); });
    // Each pair is the stored number and the level it must give: 7 lies above 0..3 and becomes 3,
    // -2 lies below and becomes 0.
    for (auto [stored, level] : {std::pair{7, 3}, std::pair{-2, 0}}) {
        prefs->SetInt("quality", stored);
        Start(2);
        EXPECT_EQ(quality.GetLevel(), level) << stored;
        EXPECT_EQ(settings->graphiqueIndex, level) << stored;
        EXPECT_EQ(Stored("quality"), stored) << "loading never writes";
    }
    // Removed before the fatal assertion below, which would otherwise return early and leave the
    // sink and the silenced log behind for later cases.
    Log::RemoveSink(sink);
    Log::SetStderrEnabled(true);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], "preferences: \"quality\" 7 is not a quality level (0..3): using 3");
}

}  // namespace
}  // namespace nc::test
