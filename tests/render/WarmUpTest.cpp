// A scene's load makes what its frames draw with, and the screen targets follow the quality in use.
#include "RenderFixture.h"

#include "engine/render/PostProcessing.h"
#include "engine/render/Texture.h"

namespace nc::test {
namespace {

class WarmUpTest : public RenderTest {
protected:
    // Lit, pbr and unlit surfaces with pictures, a spot light that casts, a point light that does
    // not, bloom, and a camera that starts looking away from all of it.
    void Build(TestScene& s) {
        s.Settings({0.1f, 0.1f, 0.1f, 1});
        s.scene.CreateObject("Post")->AddComponent<PostProcessing>();
        Image checker;
        checker.width = checker.height = 8;
        checker.channels = 3;
        checker.pixels.resize(8 * 8 * 3);
        for (std::size_t i = 0; i < checker.pixels.size(); ++i) checker.pixels[i] = (i / 3 + i / 24) % 2 ? 255 : 40;
        auto lit = MakeMaterial("lit", Color::White());
        lit->SetTexture("_MainTex", std::make_shared<Texture2D>(checker));
        auto glow = MakeMaterial("unlit", {4, 3, 2, 1});
        s.AddMesh("plane", {0, 0, 0}, lit, {2, 1, 2});
        s.AddMesh("box", {0, 0.5f, 0}, MakeMaterial("pbr", {0.8f, 0.6f, 0.4f, 1}));
        s.AddMesh("sphere", {1, 0.5f, 0}, glow, {0.3f, 0.3f, 0.3f});
        Light* spot = s.AddLight(LightType::Spot, {0, 4, 0}, {90, 0, 0}, Color::White(), 3.0f);
        spot->spotAngle = 100.0f;
        spot->shadows = true;
        s.AddLight(LightType::Point, {1, 1, -1}, {}, {1, 0.8f, 0.6f, 1}, 1.5f);
        camera = s.AddCamera({0, 2, -4}, {0, 180, 0});
    }
    void LookAtTheScene() { camera->GetTransform().LookAt({0, 0, 0}); }
    std::int64_t Made() const { return renderer->Device().Counters().objectsMade; }

    Camera* camera = nullptr;
};

TEST_P(WarmUpTest, AfterALoadTheFirstFramesThatShowTheSceneMakeNothing) {
    TestScene s;
    Build(s);
    s.engine.Context().Provide<Renderer>(renderer.get());
    renderer->SceneActivated(s.scene);
    const std::int64_t afterLoad = Made();
    Draw(s);  // looking away: nothing drawn needs a shadow, a picture or a lit variant yet
    LookAtTheScene();
    const Image image = Draw(s);
    EXPECT_EQ(Made(), afterLoad) << "shader variants, textures or targets made at a frame, not the load";
    EXPECT_GT(Center(s).Sum(), 0);
    EXPECT_GT(At(image, kTestWidth / 2, kTestHeight / 2).Sum(), 0);
}

TEST_P(WarmUpTest, AQualityDropLetsTargetsGoAndARiseMakesThemAgainDrawingTheSame) {
    TestScene s;
    Build(s);
    LookAtTheScene();
    const int best = quality.GetLevel();
    ASSERT_TRUE(quality.Current().shadows);
    // Two frames each: a target let go in one frame is freed at the start of the next.
    auto drawTwice = [&] {
        Draw(s);
        return Draw(s);
    };
    const Image before = drawTwice();
    const std::size_t high = renderer->Stats().textureBytes;
    quality.SetLevel(0);
    ASSERT_FALSE(quality.Current().shadows);
    drawTwice();
    const std::size_t low = renderer->Stats().textureBytes;
    const std::size_t atlas = 4u * static_cast<std::size_t>(quality.Current().shadowMapSize) *
                              static_cast<std::size_t>(quality.Current().shadowMapSize);
    EXPECT_LT(low + atlas, high) << "the shadow atlas and the multisampled target outlive the quality";
    quality.SetLevel(best);
    const Image after = drawTwice();
    EXPECT_EQ(renderer->Stats().textureBytes, high);
    EXPECT_EQ(before.pixels, after.pixels);
}

TEST_P(WarmUpTest, TargetsWaitForWhatUsesThem) {
    TestScene s;
    Build(s);
    LookAtTheScene();
    const std::size_t finalImage = 4u * kTestWidth * kTestHeight;
    camera->SetEnabled(false);
    Draw(s);
    Draw(s);
    EXPECT_EQ(renderer->Stats().textureBytes, finalImage) << "no camera: only the window image";
    camera->SetEnabled(true);
    Draw(s);
    const std::size_t withBloom = renderer->Stats().textureBytes;
    s.scene.Find("Post")->SetActive(false);
    Draw(s);
    Draw(s);
    EXPECT_LT(renderer->Stats().textureBytes, withBloom) << "the bloom chain outlives the effect";
    // Applying the same preset again keeps what is made.
    const std::int64_t made = Made();
    quality.SetLevel(quality.GetLevel());
    Draw(s);
    EXPECT_EQ(Made(), made);
}

INSTANTIATE_TEST_SUITE_P(Apis, WarmUpTest, ::testing::Values(GraphicsApi::OpenGl33, GraphicsApi::OpenGles30),
                         ApiTestName);

}  // namespace
}  // namespace nc::test
