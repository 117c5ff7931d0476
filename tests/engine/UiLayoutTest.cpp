// Interface layout: canvas scaling, anchors and pivots at several screen sizes, draw order by
// hierarchy, and what inactive objects and invisible groups leave out.
#include "UiFixture.h"

#include "engine/ui/Image.h"
#include "engine/ui/UiGroup.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nc::test {
namespace {

// Null means that the last layout left the object out, which the tests also use as a check. The
// pointer leads into the module's own list, so look the node up again after each Layout.
const ui::UiNode* NodeOf(const ui::UiModule& ui, const SceneObject* o) {
    for (const ui::UiNode& n : ui.Nodes())
        if (n.object == o) return &n;
    return nullptr;
}

void ExpectRect(const ui::UiRect& actual, const ui::UiRect& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
    EXPECT_NEAR(actual.width, expected.width, 0.01f) << what;
    EXPECT_NEAR(actual.height, expected.height, 0.01f) << what;
}

// The two ratios to the reference size are blended as powers: width ratio to the power 1 - match,
// times height ratio to the power match. For 3840x1080 the ratios are 2 and 1, so the default of a
// half gives sqrt(2), 0 gives the width's 2 and 1 gives the height's 1.
TEST(UiLayoutTest, CanvasScaleMatchesWidthAndHeightHalfAndHalf) {
    ui::Canvas canvas;
    EXPECT_FLOAT_EQ(canvas.ScaleFor(1920, 1080), 1.0f);
    EXPECT_FLOAT_EQ(canvas.ScaleFor(960, 540), 0.5f);
    // Width says 2, height says 1: the geometric mean.
    EXPECT_NEAR(canvas.ScaleFor(3840, 1080), std::sqrt(2.0f), 1e-5f);
    canvas.matchWidthOrHeight = 0.0f;
    EXPECT_FLOAT_EQ(canvas.ScaleFor(3840, 1080), 2.0f);
    canvas.matchWidthOrHeight = 1.0f;
    EXPECT_FLOAT_EQ(canvas.ScaleFor(3840, 1080), 1.0f);
}

TEST(UiLayoutTest, AnchorsPivotsOffsetsAndSizesAtThreeScreenSizes) {
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, offset, size;
        ui::UiRect at1080, at540, at1280x1024;
    };
    // At 1280x1024 the scale is sqrt(1280/1920 * 1024/1080) = 0.795 (rounded in the table).
    const float s = std::sqrt((1280.0f / 1920.0f) * (1024.0f / 1080.0f));
    // A rectangle's size is the anchors' span of the parent plus the scaled size, and its pivot
    // sits at the same share of the anchor span, moved by the scaled offset. The bottom right box
    // at 1080 thus starts at 1920 - 10 - 100 = 1810 and 1080 - 10 - 50 = 1020. For the stretched
    // one a size of -40 leaves 1920 - 40 = 1880, and the centred pivot splits the margin into 20
    // on each side.
    const Case cases[] = {
        {"centred box",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {200, 100},
         {860, 490, 200, 100},
         {430, 245, 100, 50},
         {640 - 100 * s, 512 - 50 * s, 200 * s, 100 * s}},
        {"top left, pivot top left, offset",
         {0, 0},
         {0, 0},
         {0, 0},
         {20, 30},
         {100, 50},
         {20, 30, 100, 50},
         {10, 15, 50, 25},
         {20 * s, 30 * s, 100 * s, 50 * s}},
        {"bottom right, pivot bottom right",
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -10},
         {100, 50},
         {1810, 1020, 100, 50},
         {905, 510, 50, 25},
         {1280 - 110 * s, 1024 - 60 * s, 100 * s, 50 * s}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-40, -20},
         {20, 10, 1880, 1060},
         {10, 5, 940, 530},
         {20 * s, 10 * s, 1280 - 40 * s, 1024 - 20 * s}},
        {"top strip, pivot at its top",
         {0, 0},
         {1, 0},
         {0.5f, 0},
         {0, 10},
         {0, 80},
         {0, 10, 1920, 80},
         {0, 5, 960, 40},
         {0, 10 * s, 1280, 80 * s}},
    };
    for (const Case& c : cases) {
        const std::pair<Vec2, ui::UiRect> screens[] = {
            {{1920, 1080}, c.at1080}, {{960, 540}, c.at540}, {{1280, 1024}, c.at1280x1024}};
        for (const auto& [screen, expected] : screens) {
            // A new world for each size, so nothing laid out for one screen can carry over to the
            // next.
            UiFixture f(screen);
            SceneObject* o = f.Element("E", c.anchorMin, c.anchorMax, c.pivot, c.offset, c.size);
            // Layout is called directly, with no frame run, so only the placing is under test.
            f.ui.Layout(*f.scene, screen);
            ASSERT_NE(NodeOf(f.ui, o), nullptr);
            ExpectRect(NodeOf(f.ui, o)->rect, expected,
                       std::string(c.name) + " at " + std::to_string(int(screen.x)) + "x" +
                           std::to_string(int(screen.y)));
        }
    }
}

TEST(UiLayoutTest, ChildrenArePlacedInTheirParentAndDrawnAfterIt) {
    UiFixture f;
    SceneObject* panel = f.Box("Panel", {100, 100}, {400, 300});
    panel->AddComponent<ui::Image>();
    // Anchor and pivot are both the bottom right corner, so the child ends where the panel ends:
    // 100 + 400 - 50 = 450 and 100 + 300 - 50 = 350.
    SceneObject* child = f.Element("Child", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 50}, panel);
    child->AddComponent<ui::Image>()->color = {1, 0, 0, 1};
    SceneObject* later = f.Box("Later", {0, 0}, {10, 10});
    later->AddComponent<ui::Image>()->color = {0, 1, 0, 1};
    f.ui.Layout(*f.scene, {1920, 1080});
    ExpectRect(NodeOf(f.ui, child)->rect, {450, 350, 50, 50}, "child at its parent's bottom right");

    ui::UiDrawList list;
    f.ui.BuildDrawList(list);
    ASSERT_EQ(list.BatchCount(), 1u);  // flat colours share one batch, in hierarchy order
    const auto& v = list.Batches()[0].vertices;
    // Three images of two triangles each, six vertices apiece, so vertices 0, 6 and 12 open one
    // image each. The panel's default white comes first, then its red child, then the green
    // sibling: a child is drawn before its parent's next sibling.
    ASSERT_EQ(v.size(), 18u);
    EXPECT_EQ(v[0].color, (Color{1, 1, 1, 1}));
    EXPECT_EQ(v[6].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(v[12].color, (Color{0, 1, 0, 1}));
}

TEST(UiLayoutTest, InactiveObjectsAndInvisibleGroupsAreLeftOutAndAlphaMultiplies) {
    UiFixture f;
    SceneObject* hidden = f.Box("Hidden", {0, 0}, {100, 100});
    hidden->AddComponent<ui::Image>();
    // Its own flag stays on; it must be left out only because its parent is inactive.
    SceneObject* underHidden = f.Box("UnderHidden", {0, 0}, {10, 10}, hidden);
    underHidden->AddComponent<ui::Image>();
    hidden->SetActive(false);

    SceneObject* outer = f.Box("Outer", {0, 0}, {100, 100});
    outer->AddComponent<ui::UiGroup>()->alpha = 0.5f;
    SceneObject* inner = f.Box("Inner", {0, 0}, {100, 100}, outer);
    inner->AddComponent<ui::UiGroup>()->alpha = 0.5f;
    inner->AddComponent<ui::Image>()->color = {1, 1, 1, 0.8f};

    f.ui.Layout(*f.scene, {1920, 1080});
    EXPECT_EQ(NodeOf(f.ui, hidden), nullptr);
    EXPECT_EQ(NodeOf(f.ui, underHidden), nullptr);
    ui::UiDrawList list;
    f.ui.BuildDrawList(list);
    ASSERT_EQ(list.BatchCount(), 1u);
    // Both groups and the image's own alpha multiply: 0.5 * 0.5 * 0.8 = 0.2. The first vertex
    // belongs to Inner, because Outer has no image and the hidden boxes add nothing.
    EXPECT_FLOAT_EQ(list.Batches()[0].vertices[0].color.a, 0.2f);

    // Inner keeps its alpha of 0.5, but the product with its parent's is now 0, so its image is
    // dropped entirely and not drawn transparent.
    outer->GetComponent<ui::UiGroup>()->alpha = 0.0f;
    f.ui.Layout(*f.scene, {1920, 1080});
    // The same list still holds a batch from before, so the count of 0 also shows that building
    // starts by emptying it.
    f.ui.BuildDrawList(list);
    EXPECT_EQ(list.BatchCount(), 0u);
}

}  // namespace
}  // namespace nc::test
