// The look-development lights: a flickering fluorescent panel and lightning through a window.
#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Light.h"
#include "game/levels/bedroom/LightningFlash.h"
#include "game/rendering/LightFlicker.h"
#include "game/settings/ComfortSettingsManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace nc::test {
namespace {

class LightingTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.Context().random.Seed(5);
        auto scene = std::make_unique<Scene>(engine.Context(), "lights", 0);
        SceneObject* o = scene->CreateObject("Lamp");
        light = o->AddComponent<Light>();
        light->intensity = 2.0f;
        owner = o;
        engine.SetScene(std::move(scene));
    }
    // Runs `seconds` of frames and returns the light's intensity in each.
    std::vector<float> Run(double seconds) {
        std::vector<float> seen;
        for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
            engine.Frame(1.0 / 60.0);
            seen.push_back(light->intensity);
        }
        return seen;
    }
    // The biggest change of the light from one frame to the next, as a share of its calm intensity.
    static float LargestStep(const std::vector<float>& seen) {
        float step = 0.0f;
        for (std::size_t i = 1; i < seen.size(); ++i)
            step = std::max(step, std::abs(seen[i] - seen[i - 1]) / 2.0f);
        return step;
    }
    void ReduceFlashing() {
        engine.Context().Provide<Prefs>(&prefs);
        prefs.SetInt(ComfortSettingsManager::kReduceFlashingKey, 1);
    }
    Engine engine{NC_TEST_TMP};
    Prefs prefs{std::filesystem::path()};  // in memory
    SceneObject* owner = nullptr;
    Light* light = nullptr;
};

TEST_F(LightingTest, FlickerStuttersWithinItsRangeAndLeavesTheGameRandomAlone) {
    LightFlicker* flicker = owner->AddComponent<LightFlicker>();
    flicker->burstsPerMinute = 20.0f;
    const std::vector<float> seen = Run(60.0);
    const auto dark = std::count_if(seen.begin(), seen.end(), [](float i) { return i < 2.0f * 0.1f; });
    const auto lit = std::count_if(seen.begin(), seen.end(), [](float i) { return i > 2.0f * 0.9f; });
    EXPECT_GT(dark, 0) << "a minute at 20 bursts a minute must go dark at times";
    EXPECT_GT(lit, static_cast<long>(seen.size()) * 3 / 4) << "mostly the tube is on";
    EXPECT_GE(*std::min_element(seen.begin(), seen.end()), 2.0f * flicker->dimLevel - 1e-6f);
    EXPECT_LE(*std::max_element(seen.begin(), seen.end()), 2.0f + 1e-6f);
    // One draw at start, then its own generator: the game's draws are where they would be without it.
    Random& random = engine.Context().random;
    const int afterFlicker = random.Range(0, 1000000);
    random.Seed(5);
    random.Range(1, 2147483647);
    EXPECT_EQ(afterFlicker, random.Range(0, 1000000));
}

TEST_F(LightingTest, StrikeFlaresThenSettlesBackToTheMoonlight) {
    LightningFlash* lightning = owner->AddComponent<LightningFlash>();
    lightning->minInterval = lightning->maxInterval = 1000.0f;  // no storm: only the strike we call
    engine.Frame(1.0 / 60.0);
    lightning->Strike();
    const std::vector<float> during = Run(0.2);
    EXPECT_GT(*std::max_element(during.begin(), during.end()),
              2.0f + 0.5f * (lightning->flashIntensity - 2.0f));
    Run(2.0);
    EXPECT_FLOAT_EQ(light->intensity, 2.0f);
}

TEST_F(LightingTest, StormStrikesWithinItsIntervals) {
    LightningFlash* lightning = owner->AddComponent<LightningFlash>();
    lightning->minInterval = 2.0f;
    lightning->maxInterval = 3.0f;
    const std::vector<float> seen = Run(20.0);
    int strikes = 0;
    for (std::size_t i = 1; i < seen.size(); ++i)
        if (seen[i] > 3.0f && seen[i - 1] <= 3.0f &&
            (i < 30 || *std::max_element(seen.begin() + i - 30, seen.begin() + i) <= 3.0f))
            ++strikes;  // a rise after half a second of calm starts a strike
    EXPECT_GE(strikes, 6);
    EXPECT_LE(strikes, 10);
}

TEST_F(LightingTest, ReducedFlashingStrikesSwellAndFadeLowerThanAStrike) {
    ReduceFlashing();
    LightningFlash* lightning = owner->AddComponent<LightningFlash>();
    lightning->minInterval = lightning->maxInterval = 1000.0f;
    engine.Frame(1.0 / 60.0);
    lightning->Strike();
    const std::vector<float> seen = Run(2.0);
    const float peak = *std::max_element(seen.begin(), seen.end());
    EXPECT_GT(peak, 2.0f + 0.2f * (lightning->flashIntensity - 2.0f)) << "the storm is still seen";
    EXPECT_LE(peak, 2.0f + 0.3f * (lightning->flashIntensity - 2.0f) + 1e-4f);
    // A strike jumps most of its height in one frame; the soft one takes a tenth of a second at least.
    EXPECT_LT(LargestStep(seen), 0.3f * (lightning->flashIntensity - 2.0f) / 2.0f / 6.0f);
    EXPECT_FLOAT_EQ(seen.back(), 2.0f);
}

TEST_F(LightingTest, ReducedFlashingKeepsTheStutterButNeverDropsOut) {
    ReduceFlashing();
    LightFlicker* flicker = owner->AddComponent<LightFlicker>();
    flicker->burstsPerMinute = 20.0f;
    const std::vector<float> seen = Run(60.0);
    const auto dimmed = std::count_if(seen.begin(), seen.end(), [](float i) { return i < 2.0f * 0.8f; });
    EXPECT_GT(dimmed, 0) << "the tube still stutters";
    EXPECT_GE(*std::min_element(seen.begin(), seen.end()), 2.0f * 0.55f - 1e-4f) << "never near dark";
    EXPECT_LT(LargestStep(seen), 0.45f * 0.25f) << "each change eases over a few frames";
}

}  // namespace
}  // namespace nc::test
