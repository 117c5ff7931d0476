// World text: a lit mesh of glyph quads that follows its text, centred on its object by default.
#include "UiFixture.h"

#include "engine/geometry/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/WorldTextLabel.h"

#include <gtest/gtest.h>

namespace nc::test {
namespace {

TEST(UiWorldTextTest, MeshFollowsTheTextAndSitsCentred) {
    UiFixture f;
    SceneObject* o = f.scene->CreateObject("NumOne");
    auto* label = o->AddComponent<ui::WorldTextLabel>();
    auto* renderer = o->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->mesh, nullptr) << "no text, nothing to draw";

    label->SetText("7");
    f.Frame();
    ASSERT_NE(renderer->mesh, nullptr);
    EXPECT_EQ(label->TextMesh()->Vertices().size(), 4u);
    const Bounds one = label->TextMesh()->LocalBounds();
    EXPECT_NEAR(one.Center().x, 0.0f, 0.03f);
    EXPECT_NEAR(one.max.y - one.min.y, 0.18f, 0.05f) << "a digit is most of the 0.25 m em";

    label->SetText("Дверь 4821");  // a space has no quad
    f.Frame();
    EXPECT_EQ(label->TextMesh()->Vertices().size(), 9u * 4u);
    EXPECT_GT(label->TextMesh()->LocalBounds().Extents().x, 4.0f * one.Extents().x);
    ASSERT_EQ(renderer->materials.size(), 1u);
    EXPECT_EQ(renderer->materials[0]->Blend(), BlendMode::Alpha);
    EXPECT_EQ(renderer->materials[0]->GetColor("_Color"), label->color);
}

}  // namespace
}  // namespace nc::test
