// The graphics page's choice buttons and the menu buttons' pointer feedback, on the page the game
// ships: the active look following the stored settings and the last choice, hover pictures and
// colours that never outlast the active look, the click sound and the guarded picture swap.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/QualitySettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "game/settings/ActiveButton.h"
#include "game/settings/ButtonActiveManager.h"
#include "game/settings/ButtonInteractController.h"

#include "SettingsPageFixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

namespace nc::test {
namespace {

namespace fs = std::filesystem;

// The shipped prefab stands alone in the scene. The paths made by Choice() start with the name
// given here, so the two must change together.
const char* kScene = R"({"name": "options", "objects": [
  {"prefab": "prefabs/ui/graphics_options.json", "name": "GraphicsOptions"}]})";

// The order follows the stored setting as far as the tests use it: Low is 0 and Medium is 1.
const char* const kQuality[] = {"Low", "Medium", "High", "Ultra"};

// The page's looks for an active and a normal choice are its ActiveButton; Start() loads the page
// with its Page hidden.
class OptionButtonsTest : public SettingsPageFixture<ActiveButton> {
protected:
    OptionButtonsTest() : SettingsPageFixture(kScene, {}, NC_TEST_TMP) {}
    void SetUp() override {
        SettingsPageFixture::SetUp();
        // Both are in place before a test calls Start(), so the page finds the quality service and
        // the trace misses nothing from its loading.
        engine.Context().Provide<QualitySettings>(&quality);
        engine.Context().trace.OpenStream(&trace);
    }
    // The frame is part of showing the page: the stored choice is checked for only after it has
    // run.
    void ShowPage() {
        Find("GraphicsOptions/Page")->SetActive(true);
        Frame();
    }
    void Frame() { engine.Frame(1.0 / 60.0); }
    // "On" and "Off" are the effects choices; any other name is looked for under Quality, so a
    // mistyped name gives a path in that group.
    std::string Choice(const char* name) {
        const bool isQuality = std::string(name) != "On" && std::string(name) != "Off";
        return std::string("GraphicsOptions/Page/") + (isQuality ? "Quality/" : "Effects/") + name;
    }
    ButtonActiveManager* Manager(const char* name) { return On<ButtonActiveManager>(Choice(name)); }
    ui::Button* ButtonOf(const char* name) { return On<ui::Button>(Choice(name)); }
    ButtonInteractController* Feedback(const char* name) {
        return On<ButtonInteractController>(Choice(name));
    }
    ui::Image* Picture(const char* name) { return On<ui::Image>(Choice(name)); }
    ui::TextLabel* Label(const char* name) { return On<ui::TextLabel>(Choice(name) + "/Label"); }
    // Both the picture and the label's colour must match. This is not the opposite of
    // LooksNormal(): a hovered button, with its own picture and colour, is neither.
    bool LooksActive(const char* name) {
        return Picture(name)->sprite == settings->activeSprite && Label(name)->color == settings->activeColor;
    }
    bool LooksNormal(const char* name) {
        return Picture(name)->sprite == settings->defSprite && Label(name)->color == settings->defColor;
    }

    QualitySettings quality;
    std::ostringstream trace;
};

TEST_F(OptionButtonsTest, TheStoredChoicesArePaintedActiveInTheFirstFrameThePageShows) {
    prefs->SetInt("quality", 1);
    // For the effects a stored 1 means "Off", as the checks below show.
    prefs->SetInt("effect", 1);
    Start();
    ShowPage();
    // The std::string makes this compare the text; two plain literals would compare by address.
    for (const char* name : kQuality) EXPECT_EQ(LooksActive(name), name == std::string("Medium")) << name;
    for (const char* name : {"Low", "High", "Ultra", "On"}) EXPECT_TRUE(LooksNormal(name)) << name;
    EXPECT_TRUE(LooksActive("Off"));
    EXPECT_EQ(settings->graphiqueLastBtn, Manager("Medium"));
    EXPECT_EQ(settings->effectLastBtn, Manager("Off"));
}

TEST_F(OptionButtonsTest, AChoiceMovesTheActiveLookToTheChosenButton) {
    prefs->SetInt("quality", 1);
    Start();
    ShowPage();
    // The click does part of its work at once: Medium loses its look, Low's flag is set, and the
    // setting is stored and applied. Low's own look is checked only after the next frame.
    ButtonOf("Low")->ScriptClick();
    EXPECT_TRUE(LooksNormal("Medium")) << "the group's last choice returns to normal at once";
    EXPECT_FALSE(Manager("Medium")->isActive);
    EXPECT_TRUE(Manager("Low")->isActive);
    EXPECT_EQ(prefs->GetInt("quality"), 0);
    EXPECT_EQ(quality.GetLevel(), 0);
    Frame();
    EXPECT_TRUE(LooksActive("Low"));
    EXPECT_TRUE(LooksNormal("Medium"));
    EXPECT_EQ(settings->graphiqueLastBtn, Manager("Low"));

    ButtonOf("Off")->ScriptClick();
    Frame();
    EXPECT_TRUE(LooksActive("Off"));
    EXPECT_TRUE(LooksNormal("On"));
    EXPECT_TRUE(LooksActive("Low")) << "groups keep their own choice";
}

TEST_F(OptionButtonsTest, PressingTheActiveButtonKeepsItActive) {
    prefs->SetInt("quality", 1);
    Start();
    ShowPage();
    // The pressed button is also the group's last choice, so the step that returns the last choice
    // to normal hits the very button being chosen. Without the flip that follows, the group would
    // be left with no active button.
    ButtonOf("Medium")->ScriptClick();
    EXPECT_TRUE(Manager("Medium")->isActive) << "deactivated, then flipped back";
    Frame();
    EXPECT_TRUE(LooksActive("Medium"));
    EXPECT_EQ(prefs->GetInt("quality"), 1);
}

TEST_F(OptionButtonsTest, WithNothingStoredNoButtonTurnsActiveByItself) {
    Start();
    // The keys are deleted after Start() and before ShowPage(), so that nothing stored during
    // loading is left when the buttons first appear.
    prefs->DeleteKey("quality");
    prefs->DeleteKey("effect");
    ShowPage();
    Frame();
    for (const char* name : {"Low", "Medium", "High", "Ultra", "On", "Off"}) {
        EXPECT_FALSE(Manager(name)->isActive) << name;
        EXPECT_TRUE(LooksNormal(name)) << name;
    }
    EXPECT_EQ(settings->graphiqueLastBtn, nullptr);
    settings->DeactiveLastGraphiqueActive();  // a group with no choice yet has nothing to return
}

TEST_F(OptionButtonsTest, HoverFeedbackComesAndGoesButNeverOutlastsTheActiveLook) {
    prefs->SetInt("quality", 1);
    Start();
    ShowPage();
    const ButtonInteractController& low = *Feedback("Low");
    // Hover feedback comes with the pointer event itself, so it is checked without running a
    // frame.
    ButtonOf("Low")->PointerEnter({});
    EXPECT_EQ(Picture("Low")->sprite->Path(), "textures/ui/button_hot.png");
    EXPECT_EQ(Label("Low")->color, low.hoverColor);
    EXPECT_NE(trace.str().find("\"clip\":\"ui_hover\""), std::string::npos);
    ButtonOf("Low")->PointerExit({});
    EXPECT_TRUE(LooksNormal("Low"));
    // LooksNormal() compares with the page's default colour and this with the button's own normal
    // colour. Both must hold, so the two settings in the prefab have to agree.
    EXPECT_EQ(Label("Low")->color, low.normalColor);

    ButtonOf("Medium")->PointerEnter({});
    // The active look is painted during the frame, over whatever the hover event has just set, so
    // the check has to wait for it.
    Frame();
    EXPECT_TRUE(LooksActive("Medium")) << "the active look wins over the hover";
    ButtonOf("Medium")->PointerExit({});
    Frame();
    EXPECT_TRUE(LooksActive("Medium")) << "leaving an active choice leaves it active";

    // Hovering and leaving have made no click sound so far, which ties the one found below to the
    // click on High.
    EXPECT_EQ(trace.str().find("\"clip\":\"ui_click\""), std::string::npos);
    ButtonOf("High")->ScriptClick();
    EXPECT_NE(trace.str().find("\"clip\":\"ui_click\""), std::string::npos);
}

TEST_F(OptionButtonsTest, ChangeTextColorBeforeAnyColourChoicePaintsTheLabelTransparent) {
    Start();
    // No hover or exit has picked a colour yet, so the controller still has its starting one, with
    // all four parts zero. An alpha of 0 hides the label, so a colour must be chosen before this
    // call.
    Feedback("Low")->ChangeTextColor(Label("Low"));
    EXPECT_EQ(Label("Low")->color, (Color{0.0f, 0.0f, 0.0f, 0.0f}));
}

TEST_F(OptionButtonsTest, AnIndexOutsideTheImagesIsLoggedAndChangesNothing) {
    Start();
    std::vector<std::string> warnings;
    Log::SetStderrEnabled(false);
    const int sink = Log::AddSink([&warnings](Log::Level, std::string_view m) { warnings.emplace_back(m); });
    ButtonInteractController& low = *Feedback("Low");
    const std::shared_ptr<Texture2D> before = Picture("Low")->sprite;
    // The button has one image, with index 0, so 1 is the first index past the end and -1 lies
    // below the start.
    for (int index : {1, -1}) {
        low.ButtonIndex(index);
        // Low is not the active choice here, so the active picture is offered: a swap that went
        // through would differ from the picture kept in before.
        low.ChangeButtonSprite(settings->activeSprite);
        EXPECT_EQ(Picture("Low")->sprite, before) << index;
    }
    Log::RemoveSink(sink);
    Log::SetStderrEnabled(true);
    // One warning for each index, though two calls were made for each. The assertion also guards
    // the access to the first entry below.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], "button GraphicsOptions/Page/Quality/Low: no button image 1 to change (it has 1)");
}

}  // namespace
}  // namespace nc::test
