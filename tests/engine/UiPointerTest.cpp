// Pointers over the interface: hit testing, the order of button events for mouse and touch,
// sliders moved by dragging and by code, groups that take no clicks, and the touch controls.
#include "UiFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TouchControls.h"
#include "engine/ui/UiGroup.h"

#include <gtest/gtest.h>

namespace nc::test {
namespace {

// A button at (x, y) of 100x100 whose every event writes NAME:event into the journal.
ui::Button* JournalButton(UiFixture& f, const std::string& name, Vec2 at, std::vector<std::string>& journal,
                          SceneObject* parent = nullptr) {
    SceneObject* o = f.Box(name, at, {100, 100}, parent);
    o->AddComponent<ui::Image>();
    auto* b = o->AddComponent<ui::Button>();
    // All five handlers write to the same journal, so it shows the order between events and
    // between buttons, not just their number.
    b->onPointerEnter.Add(JournalCall(*b, journal, name + ":enter"));
    b->onPointerExit.Add(JournalCall(*b, journal, name + ":exit"));
    b->onPointerDown.Add(JournalCall(*b, journal, name + ":down"));
    b->onPointerUp.Add(JournalCall(*b, journal, name + ":up"));
    b->onClick.Add(JournalCall(*b, journal, name + ":click"));
    return b;
}

// Under spans x 0 to 100 and Over x 50 to 150, so x 25 lies on Under alone and x 75 on both.
TEST(UiPointerTest, HitTestingTakesTheTopmostReachableElement) {
    std::vector<std::string> journal;
    UiFixture f;
    JournalButton(f, "Under", {0, 0}, journal);
    SceneObject* over = f.Box("Over", {50, 0}, {100, 100});
    over->AddComponent<ui::Image>();  // a plain image catches the pointer too
    SceneObject* off = f.Box("Off", {0, 0}, {300, 300});
    // InOff is created last and covers both probed points, so it would win both hits if children
    // of an inactive object were counted.
    JournalButton(f, "InOff", {0, 0}, journal, off);
    off->SetActive(false);
    SceneObject* label = f.Box("LabelOnly", {0, 200}, {100, 100});
    label->AddComponent<ui::Image>()->raycastTarget = false;

    // No frame is run in this test, so the rectangles that HitTest looks at are computed here.
    f.ui.Layout(*f.scene, {1920, 1080});
    // Stops the test before the next line reads through a null result.
    ASSERT_NE(f.ui.HitTest({25, 50}), nullptr);
    EXPECT_EQ(f.ui.HitTest({25, 50})->object->Name(), "Under");
    EXPECT_EQ(f.ui.HitTest({75, 50})->object->Name(), "Over") << "the later sibling lies on top";
    EXPECT_EQ(f.ui.HitTest({25, 250}), nullptr) << "an image that is no raycast target lets it through";
    EXPECT_EQ(f.ui.HitTest({500, 500}), nullptr);
}

// Runs mouse and touch, with the release over the button and away from it. A mouse still hovers
// after the click, so no exit follows; a lifted finger is gone, so a tap ends with one. When the
// pointer left before the release, the exit has already come with the move, the up event still
// reaches the button that was pressed, and there is no click.
TEST(UiPointerTest, ButtonEventsComeInOrderAndAClickNeedsTheReleaseOverIt) {
    struct Case {
        const char* name;
        bool touch;
        Vec2 releaseAt;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"mouse click", false, {50, 50}, {"B:enter", "B:down", "B:up", "B:click"}},
        {"mouse released outside", false, {500, 500}, {"B:enter", "B:down", "B:exit", "B:up"}},
        {"tap", true, {50, 50}, {"B:enter", "B:down", "B:up", "B:click", "B:exit"}},
        {"finger slid off", true, {500, 500}, {"B:enter", "B:down", "B:exit", "B:up"}},
    };
    for (const Case& c : cases) {
        // A fresh journal and fixture for each case, so no hover or press carries over into the
        // next.
        std::vector<std::string> journal;
        UiFixture f;
        JournalButton(f, "B", {0, 0}, journal);
        const Vec2 press{50, 50};
        if (c.touch) {
            f.Frame([&](InputFeed& in) { in.TouchDown(1, f.Normalised(press)); });
            f.Frame([&](InputFeed& in) { in.TouchMove(1, f.Normalised(c.releaseAt)); });
            f.Frame([&](InputFeed& in) { in.TouchUp(1, f.Normalised(c.releaseAt)); });
        } else {
            // The mouse has to arrive first: hovering gives the enter event one frame before the
            // press gives the down event.
            f.Frame([&](InputFeed& in) { in.MoveMouse(press, {1, 1}); });
            f.Frame([&](InputFeed& in) { in.SetMouseButton(MouseButton::Left, true); });
            // The second argument is the distance moved: (450, 450) for the release outside and
            // (0, 0) for the plain click.
            f.Frame([&](InputFeed& in) { in.MoveMouse(c.releaseAt, c.releaseAt - press); });
            f.Frame([&](InputFeed& in) { in.SetMouseButton(MouseButton::Left, false); });
        }
        // One more frame with no input, so that an event that comes late or twice ends up in the
        // journal as well.
        f.Frame();
        EXPECT_EQ(journal, c.expected) << c.name;
    }
}

// A plain tap writes five entries, ending in an exit. Here the click handler switches the object
// off, and the exit that would follow must not be sent, which leaves four.
TEST(UiPointerTest, AButtonThatHidesItselfOnClickHearsNothingMore) {
    std::vector<std::string> journal;
    UiFixture f;
    ui::Button* b = JournalButton(f, "B", {0, 0}, journal);
    EventCall hide;
    hide.target = b;
    hide.invoke = [](Component& c) { c.Owner().SetActive(false); };
    // Added after the journal's own click handler, and the click is still expected in the journal.
    b->onClick.Add(hide);
    f.Frame([&](InputFeed& in) { in.TouchDown(1, f.Normalised({50, 50})); });
    f.Frame([&](InputFeed& in) { in.TouchUp(1, f.Normalised({50, 50})); });
    f.Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"B:enter", "B:down", "B:up", "B:click"}));
}

TEST(UiPointerTest, GroupAtAlphaZeroOrNotInteractableTakesNoClicks) {
    for (const bool byAlpha : {true, false}) {
        std::vector<std::string> journal;
        UiFixture f;
        // Created before the page and at the same place as OnPage, so the page lies on top and
        // decides which of the two gets the tap.
        JournalButton(f, "Below", {0, 0}, journal);
        SceneObject* page = f.Box("Page", {0, 0}, {400, 400});
        auto* group = page->AddComponent<ui::UiGroup>();
        ui::Button* onPage = JournalButton(f, "OnPage", {0, 0}, journal, page);
        // The two ways to close a group differ in what happens underneath: alpha 0 lets the tap
        // through to Below, while a group that is not interactable swallows it.
        if (byAlpha)
            group->alpha = 0.0f;
        else
            group->interactable = false;
        f.Frame([&](InputFeed& in) { in.TouchDown(1, f.Normalised({50, 50})); });
        f.Frame([&](InputFeed& in) { in.TouchUp(1, f.Normalised({50, 50})); });
        // False in both cases, although neither the page nor the button has been set inactive.
        EXPECT_FALSE(onPage->ScriptShown());
        if (byAlpha) {
            // An invisible page is not there at all: the button under it gets the tap.
            EXPECT_EQ(journal, (std::vector<std::string>{"Below:enter", "Below:down", "Below:up",
                                                         "Below:click", "Below:exit"}));
        } else {
            EXPECT_TRUE(journal.empty())
                << "a page that is shown but not interactable still covers what is below";
        }
    }
}

// Counts announcements through the journal's size: one for 0.25, one for the clamped 7, one for
// the field write, then one for the touch and one for the drag.
TEST(UiPointerTest, SliderFollowsTheDragAndAnnouncesOnlyChanges) {
    std::vector<std::string> journal;
    UiFixture f;
    // The track runs from x 100 to x 300, which is what turns the touch positions below into
    // values.
    SceneObject* o = f.Box("Slider", {100, 0}, {200, 40});
    SceneObject* fill = f.Element("Fill", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, o);
    auto* slider = o->AddComponent<ui::Slider>();
    // The slider moves this rectangle's right anchor to show its value; 0.5 puts it at half the
    // width.
    slider->fillRect = fill->GetComponent<ui::RectTransform>();
    slider->onValueChanged.Add(JournalCall(*slider, journal, "changed"));

    slider->SetValue(0.25f);
    slider->SetValue(0.25f);
    EXPECT_EQ(journal.size(), 1u) << "setting the same value again is no change";
    // Clamped to the top of the range, 1. The value did change, from 0.25 to 1, so it is
    // announced.
    slider->SetValue(7.0f);
    EXPECT_FLOAT_EQ(slider->value, 1.0f);
    EXPECT_EQ(journal.size(), 2u);
    slider->value = 0.5f;  // straight into the field, as the harness or an animation writes it
    f.Frame();
    EXPECT_EQ(journal.size(), 3u) << "a field write is announced before the next layout";
    EXPECT_FLOAT_EQ(fill->GetComponent<ui::RectTransform>()->anchorMax.x, 0.5f);

    // (150 - 100) / 200 = 0.25: the press alone sets the value, before any movement.
    f.Frame([&](InputFeed& in) { in.TouchDown(3, f.Normalised({150, 20})); });
    EXPECT_FLOAT_EQ(slider->value, 0.25f);
    // (400 - 100) / 200 = 1.5, held at 1. The finger is outside the slider's box by now, and the
    // drag goes on.
    f.Frame([&](InputFeed& in) { in.TouchMove(3, f.Normalised({400, 20})); });
    EXPECT_FLOAT_EQ(slider->value, 1.0f) << "a drag past the end holds the end";
    f.Frame([&](InputFeed& in) { in.TouchUp(3, f.Normalised({400, 20})); });
    // Three before the touch, one for the press and one for the move. Lifting the finger at the
    // same spot adds none.
    EXPECT_EQ(journal.size(), 5u);

    // With steps of 0.25, a value of 0.6 lands on 0.5.
    slider->step = 0.25f;
    slider->SetValue(0.6f);
    EXPECT_FLOAT_EQ(slider->value, 0.5f);
    // 3.4 becomes 3 although the step of 0.25 is still set. The range is widened first, or 3.4
    // would be clamped to 1.
    slider->wholeNumbers = true;
    slider->maxValue = 10.0f;
    slider->SetValue(3.4f);
    EXPECT_FLOAT_EQ(slider->value, 3.0f);
}

// SetValue has to compare with the field as it stands, even on a slider whose page was inactive
// from the start: 0.5 over 0.5 is silent, 0.75 over 0.5 is announced once.
TEST(UiPointerTest, ASliderOnAHiddenPageAnnouncesOnlyRealChanges) {
    std::vector<std::string> journal;
    UiFixture f;
    SceneObject* page = f.Box("Page", {0, 0}, {400, 200});
    page->SetActive(false);
    auto* slider = f.Box("Slider", {0, 0}, {200, 40}, page)->AddComponent<ui::Slider>();
    slider->value = 0.5f;  // as the scene file gives it; the slider has not been created yet
    slider->onValueChanged.Add(JournalCall(*slider, journal, "changed"));
    slider->SetValue(0.5f);
    EXPECT_TRUE(journal.empty()) << "the value it already had";
    slider->SetValue(0.75f);
    EXPECT_EQ(journal.size(), 1u);
}

// A handler that sets the slider it listens to must not be called from inside itself. SetValue(0)
// announces 0; the handler writes 0.0001, which is announced once the first call is done; the
// handler then writes 0.0001 again, which is no change, and the chain ends.
TEST(UiPointerTest, AHandlerThatClampsTheSliderIsAnnouncedAfterItReturns) {
    UiFixture f;
    auto* slider = f.Box("Volume", {0, 0}, {200, 40})->AddComponent<ui::Slider>();
    slider->value = 0.7f;
    // Called by hand because no frame runs in this test.
    slider->OnCreate();
    std::vector<float> seen;
    int depth = 0, deepest = 0;
    EventCall clamp;
    clamp.target = slider;
    clamp.invoke = [&](Component&) {
        // depth is the number of handler calls now on the stack and deepest its highest value; a
        // nested announcement would bring it to 2.
        deepest = std::max(deepest, ++depth);
        seen.push_back(slider->value);
        slider->SetValue(std::max(slider->value, 0.0001f));  // as a volume setting writes it back
        --depth;
    };
    slider->onValueChanged.Add(clamp);
    slider->SetValue(0.0f);
    EXPECT_EQ(seen, (std::vector<float>{0.0f, 0.0001f}));
    EXPECT_EQ(deepest, 1) << "the second announcement waits for the first to return";
    EXPECT_FLOAT_EQ(slider->value, 0.0001f);
}

TEST(UiPointerTest, TwoTouchesMoveAndLookAtOnce) {
    UiFixture f;
    SceneObject* controls = f.Box("Touch", {0, 0}, {1920, 1080});
    auto* canvas = controls->AddComponent<ui::Canvas>();
    controls->AddComponent<ui::TouchControls>();
    SceneObject* stickObject = f.Box("Stick", {100, 700}, {300, 300}, controls);
    auto* stick = stickObject->AddComponent<ui::TouchStick>();
    stick->radius = 100.0f;
    SceneObject* zoneObject = f.Box("Look", {960, 0}, {960, 1080}, controls);
    auto* zone = zoneObject->AddComponent<ui::TouchLookZone>();
    zone->sensitivity = 0.5f;
    // A reference to the live state, so the checks below see the values of the latest frame.
    const Input& input = f.input.State();

    f.Frame();
    EXPECT_FALSE(canvas->Enabled()) << "hidden on a desktop that never saw a touch";
    EXPECT_TRUE(stickObject->ActiveSelf()) << "by their canvas: the game may show and hide single controls";
    // This finger lands in the look zone and is lifted again before the real gestures, so it holds
    // no control when they start.
    f.Frame([&](InputFeed& in) { in.TouchDown(7, f.Normalised({1500, 500})); });
    EXPECT_TRUE(canvas->Enabled()) << "shown from the first touch on";
    f.Frame([&](InputFeed& in) { in.TouchUp(7, f.Normalised({1500, 500})); });

    // The stick's centre is (250, 850): a finger 50 px right and 100 px up is half right, full forward.
    f.Frame([&](InputFeed& in) {
        // Both fingers go down in the same frame; their ids, 1 and 2, tie the later moves to the
        // stick and to the look zone.
        in.TouchDown(1, f.Normalised({250, 850}));
        in.TouchDown(2, f.Normalised({1400, 500}));
    });
    f.Frame([&](InputFeed& in) {
        in.TouchMove(1, f.Normalised({300, 750}));
        in.TouchMove(2, f.Normalised({1440, 480}));
    });
    // The offset (50, 100) over the radius 100 gives (0.5, 1), whose length is the root of 1.25,
    // about 1.118. That is more than 1, so it is scaled back to length 1: about (0.447, 0.894).
    EXPECT_NEAR(input.Move().x, 0.5f / std::sqrt(1.25f), 1e-3f);
    EXPECT_NEAR(input.Move().y, 1.0f / std::sqrt(1.25f), 1e-3f);
    // The finger moved by (40, -20), which the sensitivity of 0.5 turns into (20, -10). Up stays
    // negative here, while the stick reports up as positive.
    EXPECT_NEAR(input.Look().x, 20.0f, 1e-3f);
    EXPECT_NEAR(input.Look().y, -10.0f, 1e-3f);

    f.Frame();  // both held still: the stick holds its vector, the look zone turns nothing
    EXPECT_GT(input.Move().y, 0.8f);
    EXPECT_EQ(input.Look(), (Vec2{0, 0}));
    f.Frame([&](InputFeed& in) {
        in.TouchUp(1, f.Normalised({300, 750}));
        in.TouchUp(2, f.Normalised({1440, 480}));
    });
    // The controls are read one frame after the release, when both fingers are gone.
    f.Frame();
    EXPECT_EQ(input.Move(), (Vec2{0, 0}));
    EXPECT_EQ(stick->value, (Vec2{0, 0}));
}

TEST(UiPointerTest, TouchButtonHoldsItsActionWhilePressed) {
    std::vector<std::string> journal;
    UiFixture f;
    SceneObject* o = f.Box("Sprint", {0, 0}, {100, 100});
    auto* button = o->AddComponent<ui::TouchButton>();
    button->action = ui::TouchAction::Sprint;
    button->onPointerDown.Add(JournalCall(*button, journal, "pressed"));
    button->onPointerUp.Add(JournalCall(*button, journal, "released"));
    f.Frame([&](InputFeed& in) { in.TouchDown(1, f.Normalised({50, 50})); });
    // A second frame without any touch event: the action must last because the finger is still
    // down, not because it has just landed.
    f.Frame();
    EXPECT_TRUE(f.input.State().Sprint());
    f.Frame([&](InputFeed& in) { in.TouchUp(1, f.Normalised({50, 50})); });
    f.Frame();
    EXPECT_FALSE(f.input.State().Sprint());
    // One entry each, however many frames the finger stayed down.
    EXPECT_EQ(journal, (std::vector<std::string>{"pressed", "released"}));
}

}  // namespace
}  // namespace nc::test
