// The order the engine builder gives within a stage, seen from where the player's presses go.
#include "UiFixture.h"

#include "engine/ads/AdService.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

namespace nc::test {
namespace {

// In the input stage the ad on screen reads the presses before the interface: a button under the
// ad hears nothing of a tap, and the same tap with no ad presses and clicks it.
TEST(EngineBuilderTest, AnAdOnScreenTakesATapBeforeTheInterfaceSeesIt) {
    for (const bool adShown : {false, true}) {
        SCOPED_TRACE(adShown ? "under an ad" : "no ad");
        std::vector<std::string> journal;
        UiFixture f({1920.0f, 1080.0f}, EngineBuilder().Ads());
        SceneObject* screen = f.Element("Screen", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        screen->AddComponent<ui::Image>();
        auto* button = screen->AddComponent<ui::Button>();
        button->onPointerDown.Add(JournalCall(*button, journal, "down"));
        button->onClick.Add(JournalCall(*button, journal, "click"));
        AdService& ads = f.modules->Ads();
        const std::shared_ptr<AdUnit> unit = ads.CreateInterstitial("Interstitial_Android");
        if (adShown) {
            ads.Initialize("1234567");
            for (int i = 0; i < 30; ++i) f.Frame();
            unit->Load();
            for (int i = 0; i < 60; ++i) f.Frame();
            ASSERT_TRUE(unit->IsLoaded());
            unit->Show();
            f.Frame();
            ASSERT_TRUE(ads.Showing().has_value());
        }
        const Vec2 middle = f.Normalised({960.0f, 700.0f});  // clear of the ad's close button
        f.Frame([&](InputFeed& in) { in.TouchDown(1, middle); });
        f.Frame([&](InputFeed& in) { in.TouchUp(1, middle); });
        f.Frame();
        const std::vector<std::string> heard =
            adShown ? std::vector<std::string>{} : std::vector<std::string>{"down", "click"};
        EXPECT_EQ(journal, heard);
    }
}

}  // namespace
}  // namespace nc::test
