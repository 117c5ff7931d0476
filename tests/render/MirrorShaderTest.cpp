// The mirror material shader: the glass colour over the reflection, its blend and its worn edges.
#include "RenderFixture.h"

#include "engine/render/Texture.h"

namespace nc::test {
namespace {

class MirrorShaderTest : public RenderTest {
protected:
    // A 1 m quad filling most of the view, drawn with the mirror shader over a one-colour reflection.
    Image Glass(Color glass, bool whiteReflection, float strength, float vignette) {
        TestScene s;
        s.AddCamera({0, 0, -1});
        auto material = MakeMaterial("mirror", glass);
        material->SetTexture("_ReflectionTex", whiteReflection ? Texture2D::White() : Texture2D::Black());
        material->SetMatrix("_ProjMatrix", Mat4::Identity());
        material->SetFloat("_ReflectionStrength", strength);
        material->SetFloat("_Vignette", vignette);
        s.AddMesh("quad", {0, 0, 0}, material);
        return Draw(s);
    }
};

TEST_P(MirrorShaderTest, TheGlassTintsTheReflectionAndTheStrengthBlendsToTheBareGlass) {
    struct Case {
        const char* name;
        bool whiteReflection;
        float strength;
        Rgb shown;
    };
    const Color glass{0.5f, 1.0f, 0.25f, 1.0f};
    const Case cases[] = {
        {"white reflection through tinted glass", true, 1.0f, {Encoded(0.5f), 255, Encoded(0.25f)}},
        {"a black reflection shows no glass", false, 1.0f, {0, 0, 0}},
        {"no reflection: the bare glass", false, 0.0f, {Encoded(0.5f), 255, Encoded(0.25f)}},
        {"half way over black", false, 0.5f, {Encoded(0.25f), Encoded(0.5f), Encoded(0.125f)}},
    };
    for (const Case& c : cases) {
        const Rgb centre =
            At(Glass(glass, c.whiteReflection, c.strength, 0.0f), kTestWidth / 2, kTestHeight / 2);
        EXPECT_NEAR(centre.r, c.shown.r, 2) << c.name;
        EXPECT_NEAR(centre.g, c.shown.g, 2) << c.name;
        EXPECT_NEAR(centre.b, c.shown.b, 2) << c.name;
    }
}

TEST_P(MirrorShaderTest, WornSilveringDarkensTheEdgesOnly) {
    const Image clean = Glass(Color::White(), true, 1.0f, 0.0f);
    const Image worn = Glass(Color::White(), true, 1.0f, 0.8f);
    const int cx = kTestWidth / 2, cy = kTestHeight / 2;
    EXPECT_EQ(At(worn, cx, cy).Sum(), At(clean, cx, cy).Sum()) << "the middle keeps its silver";
    const int edgeY = 3;  // near the quad's top edge (it spans all but the outer rows)
    EXPECT_LT(At(worn, cx, edgeY).Sum(), At(clean, cx, edgeY).Sum() * 2 / 3);
}

INSTANTIATE_TEST_SUITE_P(Apis, MirrorShaderTest,
                         ::testing::Values(GraphicsApi::OpenGl33, GraphicsApi::OpenGles30), ApiTestName);

}  // namespace
}  // namespace nc::test
