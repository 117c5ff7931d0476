// The game's hand-lettered title: the one picture shows on the title screen, on the main menu once a
// press brings it up, and on the loading screen, and no screen sets the name in a stock font.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

#include <gtest/gtest.h>

namespace nc::test {
namespace {

constexpr const char* kTitlePicture = "textures/ui/title.png";

class TitleLetteringTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(engine.LoadCatalogue(error)) << error;
        engine.SetDeterministicLoads(true);
    }
    // Loaded, not started: what the scene's data shows before anything runs.
    void Load(int index) {
        std::string error;
        ASSERT_TRUE(engine.LoadSceneNow(index, error)) << error;
    }
    // The paths of the title pictures shown.
    std::vector<std::string> TitlesShown() const {
        std::vector<std::string> shown;
        for (ui::Image* image : engine.ActiveScene()->ComponentsOf<ui::Image>())
            if (image->IsActiveAndEnabled() && image->sprite && image->sprite->Path() == kTitlePicture)
                shown.push_back(image->Owner().Path());
        return shown;
    }
    int NamesInAFont() const {
        int shown = 0;
        for (ui::TextLabel* label : engine.ActiveScene()->ComponentsOf<ui::TextLabel>())
            if (label->IsActiveAndEnabled() && (label->text == "NIGHTCALL" || label->textKey == "game.title"))
                ++shown;
        return shown;
    }

    Engine engine{NC_SOURCE_DIR "/content"};
};

// The menu scene is both the title screen and the main menu: the title hangs beside the prompt and
// the menu's pages, so it stays when the first press fades the one and brings up the other.
TEST_F(TitleLetteringTest, TheTitlePictureIsOnTheTitleTheMenuAndTheLoadingScreen) {
    Load(1);
    EXPECT_EQ(TitlesShown(), std::vector<std::string>{"Canvas/Logo"});
    EXPECT_EQ(NamesInAFont(), 0);
    Load(5);
    ASSERT_EQ(TitlesShown().size(), 1u);
    EXPECT_EQ(NamesInAFont(), 0);
}

}  // namespace
}  // namespace nc::test
