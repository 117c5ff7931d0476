// Focus without a pointer: arrows, Tab and the d-pad move between buttons and sliders, Enter or A
// presses, a focused slider takes left and right, Escape or B calls the page's back binding.
#include "UiFixture.h"

#include "engine/ui/BackAction.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiStyle.h"

#include <gtest/gtest.h>

namespace nc::test {
namespace {

// Builds a page of three buttons and a slider, then drives it frame by frame with keys and pad
// buttons and reads back which widget holds focus. Press and Pad both spend two frames, one with
// the key down and one with it up, so that the same key can be pressed again right after. Clicks
// go into the shared journal under the button's name, and the tests compare the whole journal at
// once, so a press nobody asked for would show there too.
class UiNavigationTest : public ::testing::Test {
protected:
    UiNavigationTest() {
        // Play and Options in a column, Quit to the right of Options, a slider below them all.
        play = MakeButton("Play", {100, 100});
        options = MakeButton("Options", {100, 300});
        quit = MakeButton("Quit", {400, 300});
        SceneObject* s = f.Box("Volume", {100, 500}, {300, 40});
        s->AddComponent<ui::Image>();
        volume = s->AddComponent<ui::Slider>();
        volume->value = 0.5f;
        // From 0.5, one step right must give 0.6 and two steps left from there 0.4, well clear of
        // both ends.
        volume->step = 0.1f;
    }
    ui::Button* MakeButton(const std::string& name, Vec2 at) {
        SceneObject* o = f.Box(name, at, {200, 100});
        o->AddComponent<ui::Image>();
        auto* b = o->AddComponent<ui::Button>();
        b->onClick.Add(JournalCall(*b, journal, name));
        return b;
    }
    void Press(Key key) {
        f.Frame([key](InputFeed& in) { in.SetKey(key, true); });
        f.Frame([key](InputFeed& in) { in.SetKey(key, false); });
    }
    void Pad(GamepadButton button) {
        f.Frame([button](InputFeed& in) { in.SetGamepadButton(button, true); });
        f.Frame([button](InputFeed& in) { in.SetGamepadButton(button, false); });
    }
    // Focused() is null while nothing has focus; the word "none" lets the tests compare that case
    // as a name too.
    std::string FocusedName() const { return f.ui.Focused() ? f.ui.Focused()->Owner().Name() : "none"; }

    UiFixture f;
    std::vector<std::string> journal;
    ui::Button *play = nullptr, *options = nullptr, *quit = nullptr;
    ui::Slider* volume = nullptr;
};

TEST_F(UiNavigationTest, ArrowsTabAndPadMoveFocusAndEnterPresses) {
    f.Frame();
    EXPECT_EQ(FocusedName(), "none") << "nothing has focus until a key asks for it";
    // The first arrow gives focus to Play instead of moving past it, so two more presses reach
    // Volume, not one.
    Press(Key::Down);
    EXPECT_EQ(FocusedName(), "Play");
    EXPECT_TRUE(play->Focused());
    Press(Key::Down);
    EXPECT_EQ(FocusedName(), "Options");
    Press(Key::Right);
    EXPECT_EQ(FocusedName(), "Quit");
    Pad(GamepadButton::DpadLeft);
    EXPECT_EQ(FocusedName(), "Options");
    EXPECT_FALSE(quit->Focused());
    Press(Key::Up);
    EXPECT_EQ(FocusedName(), "Play");
    Press(Key::Up);
    EXPECT_EQ(FocusedName(), "Play") << "nothing above: focus stays";
    Press(Key::Tab);
    EXPECT_EQ(FocusedName(), "Options");
    // Added this late, "down" is recorded for the two presses below; the journal is empty until
    // then because moving focus clicks nothing.
    options->onPointerDown.Add(JournalCall(*options, journal, "down"));
    Press(Key::Enter);
    Pad(GamepadButton::A);
    EXPECT_EQ(journal, (std::vector<std::string>{"down", "Options", "down", "Options"}))
        << "pressed as a pointer would: its down event first, then the click";
}

TEST_F(UiNavigationTest, FocusedSliderTakesLeftAndRightAndTheFrameShows) {
    f.Frame();
    Press(Key::Down);
    Press(Key::Down);
    Press(Key::Down);
    EXPECT_EQ(FocusedName(), "Volume");
    Press(Key::Right);
    EXPECT_NEAR(volume->value, 0.6f, 1e-5f);
    // 0.6 less two steps is 0.4. Left changes the value here, where on a button it would move
    // focus.
    Pad(GamepadButton::DpadLeft);
    Pad(GamepadButton::DpadLeft);
    EXPECT_NEAR(volume->value, 0.4f, 1e-5f);
    EXPECT_EQ(FocusedName(), "Volume");

    ui::UiDrawList list;
    // No frame runs between this and the draw list, so the layout is done by hand at the size the
    // list is built for.
    f.ui.Layout(*f.scene, {1920, 1080});
    f.ui.BuildDrawList(list);
    const auto& v = list.Batches()[0].vertices;
    ASSERT_GE(v.size(), 4u * 6u + 4u * 6u);
    EXPECT_EQ(v[v.size() - 1].color, ui::kStyleFocusColor) << "the focus frame is drawn last, on top";
}

TEST_F(UiNavigationTest, FocusLeavesAWidgetThatIsHiddenAndEscapeGoesBack) {
    f.Frame();
    Press(Key::Down);
    EXPECT_EQ(FocusedName(), "Play");
    play->Owner().SetActive(false);
    // Focus is read after a full frame, which gives the interface its chance to drop the hidden
    // button.
    f.Frame();
    EXPECT_EQ(FocusedName(), "none");

    SceneObject* page = f.scene->CreateObject("OptionsPage", f.canvas);
    auto* back = page->AddComponent<ui::BackAction>();
    back->onBack.Add(JournalCall(*back, journal, "back"));
    Press(Key::Escape);
    Pad(GamepadButton::B);
    // One entry for Escape and one for B, though nothing has focus: going back does not depend on
    // a focused widget.
    EXPECT_EQ(journal, (std::vector<std::string>{"back", "back"}));
    page->SetActive(false);
    Press(Key::Escape);
    EXPECT_EQ(journal.size(), 2u) << "no page, no back";
}

}  // namespace
}  // namespace nc::test
