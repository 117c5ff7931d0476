// Image geometry: the area each fill method covers at a fill amount, and nine-slice corners that
// keep their size while the middle stretches.
#include "engine/ui/Image.h"

#include "engine/image/Image.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nc::test {
namespace {

// Adds up the triangles of every batch, each as half the cross product of two of its edges. The
// absolute value makes winding irrelevant, and places covered twice count twice. A 100x100 quad is
// two triangles of 5000, so 10000.
float Area(const ui::UiDrawList& list) {
    float area = 0.0f;
    for (std::size_t b = 0; b < list.BatchCount(); ++b) {
        const auto& v = list.Batches()[b].vertices;
        for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
            const Vec2 a = v[i + 1].position - v[i].position, c = v[i + 2].position - v[i].position;
            area += std::abs(a.x * c.y - a.y * c.x) * 0.5f;
        }
    }
    return area;
}

// Starts inside out, so the first vertex replaces both corners. With no vertices it stays that
// way, which is what the row with a negative amount expects to see.
struct Bounds2 {
    Vec2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
};
Bounds2 Extent(const ui::UiDrawList& list) {
    Bounds2 b;
    for (std::size_t i = 0; i < list.BatchCount(); ++i)
        for (const Vertex2D& v : list.Batches()[i].vertices) {
            b.min = {std::min(b.min.x, v.position.x), std::min(b.min.y, v.position.y)};
            b.max = {std::max(b.max.x, v.position.x), std::max(b.max.y, v.position.y)};
        }
    return b;
}

// Draws each row into a fresh list and checks both the area and the extent, since either alone can
// miss a mistake: a bar grown from the wrong end has the right area, and an eighth of a radial
// fill spans the same box as a quarter.
TEST(UiImageTest, FillAmountsCoverTheirShareFromTheirOrigin) {
    struct Case {
        ui::FillMethod method;
        bool fromEnd;
        float amount;
        float share;    // of the 100x100 rectangle
        Vec2 min, max;  // what the fill spans
    };
    // Y grows downwards, so a vertical fill of 0.4 from the bottom spans 60 to 100. The radial
    // eighth is the triangle (50,50), (50,0), (100,0), whose area is 1250, or 0.125 of the whole.
    const Case cases[] = {
        {ui::FillMethod::None, false, 0.3f, 1.0f, {0, 0}, {100, 100}},  // no fill method: whole
        {ui::FillMethod::Horizontal, false, 0.25f, 0.25f, {0, 0}, {25, 100}},
        {ui::FillMethod::Horizontal, true, 0.25f, 0.25f, {75, 0}, {100, 100}},
        {ui::FillMethod::Vertical, false, 0.4f, 0.4f, {0, 60}, {100, 100}},  // from the bottom
        {ui::FillMethod::Vertical, true, 0.4f, 0.4f, {0, 0}, {100, 40}},
        {ui::FillMethod::Radial, false, 0.25f, 0.25f, {50, 0}, {100, 50}},  // clockwise from the top
        {ui::FillMethod::Radial, true, 0.25f, 0.25f, {0, 0}, {50, 50}},
        {ui::FillMethod::Radial, false, 0.125f, 0.125f, {50, 0}, {100, 50}},
        {ui::FillMethod::Radial, false, 0.5f, 0.5f, {50, 0}, {100, 100}},
        {ui::FillMethod::Horizontal, false, 1.7f, 1.0f, {0, 0}, {100, 100}},  // clamped
        {ui::FillMethod::Radial, false, -1.0f, 0.0f, {1e9f, 1e9f}, {-1e9f, -1e9f}},
    };
    for (const Case& c : cases) {
        ui::Image image;
        image.fillMethod = c.method;
        image.fillFromEnd = c.fromEnd;
        image.fillAmount = c.amount;
        ui::UiDrawList list;
        ui::UiDrawContext context;
        context.rect = {0, 0, 100, 100};
        image.Draw(list, context);
        const std::string what =
            "method " + std::to_string(int(c.method)) + " amount " + std::to_string(c.amount);
        // The share is turned into square pixels of the 100x100 rectangle, with one square pixel
        // of slack for rounding.
        EXPECT_NEAR(Area(list), c.share * 10000.0f, 1.0f) << what;
        const Bounds2 b = Extent(list);
        EXPECT_NEAR(b.min.x, c.min.x, 0.01f) << what;
        EXPECT_NEAR(b.min.y, c.min.y, 0.01f) << what;
        EXPECT_NEAR(b.max.x, c.max.x, 0.01f) << what;
        EXPECT_NEAR(b.max.y, c.max.y, 0.01f) << what;
    }
}

TEST(UiImageTest, NineSliceCornersKeepTheirScaledSize) {
    nc::Image picture;
    picture.width = picture.height = 64;
    picture.pixels.assign(64 * 64 * 4, 255);
    ui::Image image;
    image.sprite = std::make_shared<Texture2D>(picture, false, false);
    image.border = {16, 16, 16, 16};
    ui::UiDrawList list;
    ui::UiDrawContext context;
    context.rect = {0, 0, 400, 100};
    // Border widths are multiplied by this scale on screen: 16 becomes 8. The texture coordinates
    // still use the unscaled 16.
    context.scale = 0.5f;
    image.Draw(list, context);
    // All nine pieces use the one sprite, so they are expected together in the first batch.
    const auto& v = list.Batches()[0].vertices;
    // Nine quads of two triangles make 54 vertices. It is an ASSERT because the lines below index
    // into them.
    ASSERT_EQ(v.size(), 9u * 6u);
    // The first quad is the top-left corner: 8x8 on screen, the picture's 16x16 corner.
    EXPECT_FLOAT_EQ(v[2].position.x, 8.0f);
    EXPECT_FLOAT_EQ(v[2].position.y, 8.0f);
    // Vertex 2 is the corner's inner point. U is 16/64 = 0.25; v is 1 - 16/64 = 0.75, as v counts
    // up from the bottom of the picture.
    EXPECT_FLOAT_EQ(v[2].uv.x, 0.25f);
    EXPECT_FLOAT_EQ(v[2].uv.y, 0.75f);
    // The pieces must tile the rectangle with no gap or overlap: the corners stay 8x8 while the
    // middle stretches to 384x84.
    EXPECT_NEAR(Area(list), 400.0f * 100.0f, 0.5f);
}

}  // namespace
}  // namespace nc::test
