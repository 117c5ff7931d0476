// Debug lines are drawn over the image from the camera's view, clipped at the eye, and forgotten.
#include "RenderFixture.h"

#include "engine/render/DebugLines.h"

namespace nc::test {
namespace {

constexpr Color kRed{1, 0, 0, 1};

TEST_P(RenderTest, DebugLinesShowWhereTheCameraSeesThem) {
    TestScene s;
    Camera* camera = s.AddCamera({0, 0, -5});
    DebugLines& lines = renderer->Lines();
    lines.Add({-10, 0, 0}, {10, 0, 0}, kRed);                       // across the middle of the view
    lines.Add({-10, 3, -20}, {10, 3, -20}, kRed);                   // wholly behind the eye
    lines.Add({0, -1.0f, -20}, {0, -1.0f, 20}, Color{0, 1, 0, 1});  // from behind the eye to far ahead
    lines.SetCamera(*camera);
    const Image image = Draw(s);
    EXPECT_GT(At(image, 4, kTestHeight / 2).r, 200) << "the line across the middle";
    EXPECT_EQ(At(image, 4, kTestHeight / 2).g, 0);
    int green = 0;
    for (int y = kTestHeight / 2 + 1; y < kTestHeight; ++y)
        green += At(image, kTestWidth / 2, y).g > 200 ? 1 : 0;
    EXPECT_GT(green, 0) << "the line that starts behind the eye shows the part in front of it";
    for (int x = 0; x < kTestWidth; ++x) EXPECT_EQ(At(image, x, 2).Sum(), 0) << "nothing from behind the eye";
    EXPECT_EQ(lines.Count(), 0u);
    EXPECT_EQ(Center(s).Sum(), 0) << "drawn once, then forgotten";
}

}  // namespace
}  // namespace nc::test
