// Laying out the touch controls: clamping, moving, resizing by the corner and by a pinch, the
// authored place coming back, the finished move reported, and no control feeding the input while
// the controls are laid out.
#include "UiFixture.h"

#include "engine/core/Register.h"
#include "engine/ui/MovableControl.h"
#include "engine/ui/TouchControls.h"
#include "engine/ui/TouchLayout.h"
#include "engine/ui/TouchLayoutHandle.h"

#include <gtest/gtest.h>

namespace nc::test {
namespace {

// Hears the finished moves, as the game's store does.
class LayoutJournal : public Component, public ui::TouchLayoutListener {
    NC_COMPONENT_BODY(LayoutJournal)
public:
    // Ids are appended in the order they arrive, repeats included, so a test that compares the
    // whole list also checks how many moves were reported.
    void TouchLayoutChanged(const std::string& control) override { changed.push_back(control); }
    std::vector<std::string> changed;
};
NC_COMPONENT(LayoutJournal)

// Placements go through shares of the screen: a pixel's rounding is no fault.
void ExpectRect(const ui::UiRect& got, const ui::UiRect& want, const char* what = "") {
    EXPECT_NEAR(got.x, want.x, 0.01f) << what;
    EXPECT_NEAR(got.y, want.y, 0.01f) << what;
    EXPECT_NEAR(got.width, want.width, 0.01f) << what;
    EXPECT_NEAR(got.height, want.height, 0.01f) << what;
}

struct ClampCase {
    const char* what;
    ui::TouchPlacement in;
    // The control's size in pixels at scale 1; a placement's scale multiplies it, while its centre
    // is a share of the screen.
    Vec2 unit;
    bool keepAspect;
    ui::TouchPlacement out;
};

TEST(TouchLayoutTest, ClampKeepsTheSizeLimitsAndTheWholeControlOnScreen) {
    const Vec2 screen{1000.0f, 500.0f};
    // The centre's limits depend on the clamped scale, so the scale must be settled first. At
    // scale 2 a 100 pixel control is 200 wide: half of that is 0.1 of the 1000 pixel width and 0.2
    // of the 500 pixel height, the nearest its centre may come to the top left. The 600x500 zone
    // asked for 1.5 may become 900 wide but not 750 tall, so its height stays at 1.0 and its
    // centre stops at 1 - 0.45 = 0.55.
    const ClampCase cases[] = {
        {"inside and in range: untouched",
         {{0.5f, 0.5f}, {1.5f, 1.5f}},
         {100, 100},
         true,
         {{0.5f, 0.5f}, {1.5f, 1.5f}}},
        {"too large", {{0.5f, 0.5f}, {3.0f, 3.0f}}, {100, 100}, true, {{0.5f, 0.5f}, {2.0f, 2.0f}}},
        {"too small", {{0.5f, 0.5f}, {0.1f, 0.2f}}, {100, 100}, true, {{0.5f, 0.5f}, {0.5f, 0.5f}}},
        {"one scale for a round control: the width's",
         {{0.5f, 0.5f}, {1.2f, 1.8f}},
         {100, 100},
         true,
         {{0.5f, 0.5f}, {1.2f, 1.2f}}},
        {"a free rectangle keeps both",
         {{0.5f, 0.5f}, {1.2f, 0.8f}},
         {100, 100},
         false,
         {{0.5f, 0.5f}, {1.2f, 0.8f}}},
        {"past the right edge",
         {{0.99f, 0.5f}, {1.0f, 1.0f}},
         {100, 100},
         true,
         {{0.95f, 0.5f}, {1.0f, 1.0f}}},
        {"past the top left corner",
         {{-0.5f, -0.2f}, {2.0f, 2.0f}},
         {100, 100},
         true,
         {{0.1f, 0.2f}, {2.0f, 2.0f}}},
        {"a zone as tall as the screen grows no taller",
         {{0.7f, 0.5f}, {1.5f, 1.5f}},
         {600, 500},
         false,
         {{0.55f, 0.5f}, {1.5f, 1.0f}}},
        {"a round control shrinks to fit the short side",
         {{0.5f, 0.5f}, {2.0f, 2.0f}},
         {300, 300},
         true,
         {{0.5f, 0.5f}, {500.0f / 300.0f, 500.0f / 300.0f}}},
    };
    for (const ClampCase& c : cases) {
        const ui::TouchPlacement got = ui::ClampPlacement(c.in, c.unit, screen, c.keepAspect);
        EXPECT_NEAR(got.center.x, c.out.center.x, 1e-5f) << c.what;
        EXPECT_NEAR(got.center.y, c.out.center.y, 1e-5f) << c.what;
        EXPECT_NEAR(got.scale.x, c.out.scale.x, 1e-5f) << c.what;
        EXPECT_NEAR(got.scale.y, c.out.scale.y, 1e-5f) << c.what;
    }
}

// The controls as the game lays them out: a stick at the bottom left, a look zone over the right
// half, a run button; each with its frame and corner. 1920x1080, so reference pixels are pixels.
class TouchLayoutFixture : public ::testing::Test {
protected:
    // The whole tree is put together under an inactive root, so every id, aspect flag and edit
    // frame is set before the root goes live. The closing frame runs a first layout; without it
    // RectOf would find no nodes.
    void SetUp() override {
        root = f.Box("Touch", {0, 0}, {1920, 1080});
        root->SetActive(false);
        root->AddComponent<ui::Canvas>();
        root->AddComponent<ui::TouchControls>()->editing = true;
        journal = root->AddComponent<LayoutJournal>();
        stick = Movable(f.Box("Stick", {100, 700}, {300, 300}, root), "stick", true);
        stick->Owner().AddComponent<ui::TouchStick>();
        // Anchored from the middle of the top edge to the bottom right corner with no extra size,
        // so it starts as 960x1080 at x 960 and grows or shrinks with the root.
        look =
            Movable(f.Element("Look", {0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, root), "look", false);
        look->Owner().AddComponent<ui::TouchLookZone>();
        SceneObject* run = f.Box("Run", {1600, 800}, {150, 150}, root);
        run->AddComponent<ui::TouchButton>()->action = ui::TouchAction::Sprint;
        Movable(run, "sprint", true);
        root->SetActive(true);
        f.Frame();
    }

    // Gives a control its two handles. The frame stretches over the whole control, so a press
    // anywhere on it drags; the 60x60 corner sits at the bottom right as the frame's child and
    // resizes instead. The frame starts inactive and is handed over through editFrame, and the
    // tests drag by it without ever switching it on themselves.
    ui::MovableControl* Movable(SceneObject* o, const std::string& id, bool keepAspect) {
        auto* control = o->AddComponent<ui::MovableControl>();
        control->id = id;
        control->keepAspect = keepAspect;
        SceneObject* frame = f.Element("Frame", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, o);
        frame->SetActive(false);
        frame->AddComponent<ui::TouchLayoutHandle>()->control = control;
        SceneObject* corner = f.Element("Corner", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {60, 60}, frame);
        auto* resize = corner->AddComponent<ui::TouchLayoutHandle>();
        resize->control = control;
        resize->resize = true;
        control->editFrame = frame;
        return control;
    }

    // Reads the rectangle from the latest layout, not from the stored placement, so a move made by
    // this frame's pointers shows only after one more frame. A control that was not laid out fails
    // the test and yields an empty rectangle, and the test runs on.
    ui::UiRect RectOf(const ui::MovableControl* control) const {
        for (const ui::UiNode& n : f.ui.Nodes())
            if (n.object == &control->Owner()) return n.rect;
        ADD_FAILURE() << "not laid out";
        return {};
    }

    // One finger down at `from`, moved to `to` in a later frame, lifted there in the next.
    void Drag(std::int64_t id, Vec2 from, Vec2 to) {
        f.Frame([&](InputFeed& in) { in.TouchDown(id, f.Normalised(from)); });
        f.Frame([&](InputFeed& in) { in.TouchMove(id, f.Normalised(to)); });
        f.Frame([&](InputFeed& in) { in.TouchUp(id, f.Normalised(to)); });
        // Lays the controls out once more, so that RectOf sees where the drag ended.
        f.Frame();
    }

    UiFixture f;
    SceneObject* root = nullptr;
    LayoutJournal* journal = nullptr;
    ui::MovableControl* stick = nullptr;
    ui::MovableControl* look = nullptr;
};

TEST_F(TouchLayoutFixture, DraggingTheFrameMovesAndStopsAtTheScreenEdge) {
    ExpectRect(RectOf(stick), {100, 700, 300, 300}, "its authored place to begin with");
    // The frames are written out here instead of calling Drag, because the test has to look at the
    // control while the finger is still down. The finger travels by (300, -200), which takes the
    // corner from (100, 700) to (400, 500).
    f.Frame([&](InputFeed& in) { in.TouchDown(1, f.Normalised({250, 850})); });
    f.Frame([&](InputFeed& in) { in.TouchMove(1, f.Normalised({550, 650})); });
    f.Frame();  // laid out at the start of a frame, before its pointers move anything
    ExpectRect(RectOf(stick), {400, 500, 300, 300}, "follows the finger while it drags");
    EXPECT_TRUE(journal->changed.empty()) << "nothing is kept before the finger lifts";
    f.Frame([&](InputFeed& in) { in.TouchUp(1, f.Normalised({550, 650})); });
    EXPECT_EQ(journal->changed, (std::vector<std::string>{"stick"}));

    // Starts at the stick's new centre. The travel of (-545, 425) would put the corner at (-145,
    // 925); the clamp brings it to x 0 and y 1080 - 300 = 780.
    Drag(2, {550, 650}, {5, 1075});
    ExpectRect(RectOf(stick), {0, 780, 300, 300}, "held wholly on the screen");

    // The mouse drives the same handles.
    f.Frame([&](InputFeed& in) {
        in.MoveMouse({150, 930}, {0, 0});
        in.SetMouseButton(MouseButton::Left, true);
    });
    f.Frame([&](InputFeed& in) { in.MoveMouse({450, 630}, {300, -300}); });
    f.Frame([&](InputFeed& in) { in.SetMouseButton(MouseButton::Left, false); });
    f.Frame();
    ExpectRect(RectOf(stick), {300, 480, 300, 300});
}

// Each drag must begin on the 60x60 corner as it stands at that moment, or it would take hold of
// the frame and move the control instead. For the stick at (100, 700) the corner's middle is (370,
// 970); once it is 600 wide at (100, 480) the middle is (670, 1050).
TEST_F(TouchLayoutFixture, TheCornerResizesWithinTheLimitsAndTheScreen) {
    // Twice the size would run past the bottom: the control rises to stay on the screen.
    Drag(1, {370, 970}, {770, 1079});
    // The finger goes 400 pixels right, enough for a width of 700, but the scale stops at 2 and
    // gives 600. With its top at 700 the control would end at 1300, so it rises to 1080 - 600 =
    // 480.
    ExpectRect(RectOf(stick), {100, 480, 600, 600});
    Drag(2, {670, 1050}, {70, 450});
    ExpectRect(RectOf(stick), {100, 480, 150, 150}, "no smaller than half its size");
    // The look zone is a free rectangle: raising its corner shortens it only.
    Drag(3, {1890, 1050}, {1890, 800});
    // The corner rises by 250 pixels: 1080 - 250 = 830, with the width and the top left left
    // alone.
    ExpectRect(RectOf(look), {960, 0, 960, 830});
}

TEST_F(TouchLayoutFixture, ClosingTheEditorUnderAFingerUndoesTheUnfinishedMove) {
    Drag(1, {250, 850}, {550, 650});
    f.Frame([&](InputFeed& in) { in.TouchDown(2, f.Normalised({550, 650})); });
    f.Frame([&](InputFeed& in) { in.TouchMove(2, f.Normalised({850, 450})); });
    // Finger 2 is never lifted, so its drag towards (700, 300) has no end to report. Making the
    // root inactive must drop it without a call to the listener.
    root->SetActive(false);
    EXPECT_EQ(journal->changed, (std::vector<std::string>{"stick"})) << "only the finished move";
    root->SetActive(true);
    f.Frame();
    ExpectRect(RectOf(stick), {400, 500, 300, 300}, "back where the finished move left it");
}

TEST_F(TouchLayoutFixture, TwoFingersPinchAndCarryTheControl) {
    f.Frame([&](InputFeed& in) {
        in.TouchDown(1, f.Normalised({1200, 540}));
        in.TouchDown(2, f.Normalised({1600, 540}));
    });
    f.Frame([&](InputFeed& in) {
        in.TouchMove(1, f.Normalised({1250, 440}));
        in.TouchMove(2, f.Normalised({1450, 440}));
    });
    f.Frame();
    // The span falls from 400 to 200, so 960x1080 becomes 480x540. The midpoint goes from (1400,
    // 540) to (1350, 440), and the centre takes the same step, from (1440, 540) to (1390, 440),
    // which puts the top left at (1150, 170).
    ExpectRect(RectOf(look), {1150, 170, 480, 540}, "half the span: half the size, moved with the midpoint");
    f.Frame([&](InputFeed& in) { in.TouchUp(2, f.Normalised({1450, 440})); });
    EXPECT_TRUE(journal->changed.empty()) << "one finger still holds it";
    // The remaining finger goes on from its own last position, x 1250, so this step of 100 moves
    // the control by exactly 100. Measuring from the old midpoint or from the first touch would
    // make it jump.
    f.Frame([&](InputFeed& in) { in.TouchMove(1, f.Normalised({1350, 440})); });
    f.Frame();
    ExpectRect(RectOf(look), {1250, 170, 480, 540}, "the last finger drags on from where it was");
    f.Frame([&](InputFeed& in) { in.TouchUp(1, f.Normalised({1350, 440})); });
    EXPECT_EQ(journal->changed, (std::vector<std::string>{"look"}));
}

TEST_F(TouchLayoutFixture, LaidOutControlsFeedNothingAndShowWithoutATouch) {
    const Input& input = f.input.State();
    EXPECT_TRUE(root->GetComponent<ui::Canvas>()->Enabled()) << "shown to be laid out, though no touch came";
    // One finger on each control: the stick's centre, the look zone and the run button's centre.
    // Outside the editor these would ask for movement, looking and sprinting, so the zeros below
    // show that all three kinds are held back.
    f.Frame([&](InputFeed& in) {
        in.TouchDown(1, f.Normalised({250, 850}));
        in.TouchDown(2, f.Normalised({1200, 300}));
        in.TouchDown(3, f.Normalised({1675, 875}));
    });
    f.Frame([&](InputFeed& in) {
        in.TouchMove(1, f.Normalised({300, 750}));
        in.TouchMove(2, f.Normalised({1300, 200}));
    });
    EXPECT_EQ(input.Move(), (Vec2{0, 0}));
    EXPECT_EQ(input.Look(), (Vec2{0, 0}));
    EXPECT_FALSE(input.Sprint());
}

TEST_F(TouchLayoutFixture, AClearedPlacementGivesTheAuthoredPlaceBack) {
    Drag(1, {250, 850}, {850, 350});
    // Makes sure the drag did store a placement under the control's id; otherwise the check after
    // Clear would pass with nothing cleared.
    ASSERT_NE(f.engine.Context().Get<ui::TouchLayout>().Find("stick"), nullptr);
    f.engine.Context().Get<ui::TouchLayout>().Clear("stick");
    f.Frame();
    ExpectRect(RectOf(stick), {100, 700, 300, 300});
    // Centre at half the screen is (960, 540); less half of 300 each way, the top left is (810,
    // 390).
    f.engine.Context().Get<ui::TouchLayout>().Set("stick", {{0.5f, 0.5f}, {1.0f, 1.0f}});
    f.Frame();
    ExpectRect(RectOf(stick), {810, 390, 300, 300}, "a placement set elsewhere shows at once");
}

}  // namespace
}  // namespace nc::test
