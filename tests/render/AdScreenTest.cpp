// The ad on screen: the key art letterboxed over black, the countdown ring, then the close button.
#include "engine/ads/AdService.h"
#include "engine/setup/EngineBuilder.h"

#include "tests/render/RenderFixture.h"

namespace nc::test {
namespace {

class AdScreenTest : public RenderTest {};

TEST_P(AdScreenTest, CoversTheGameWithTheKeyArtAndTheButtonInTheTopRight) {
    Engine engine{NC_CONTENT_DIR};
    const auto modules = EngineBuilder().Render(*renderer).Ads().Build(engine);
    AdService& ads = modules->Ads();
    engine.Context().Provide<Renderer>(renderer.get());
    auto scene = std::make_unique<Scene>(engine.Context(), "white", 0);  // a scene the ad must cover
    SceneObject* cam = scene->CreateObject("Camera");
    Camera* camera = cam->AddComponent<Camera>();
    camera->backgroundColor = Color::White();
    engine.SetScene(std::move(scene));

    ads.Initialize("1234567");
    std::shared_ptr<AdUnit> unit = ads.CreateInterstitial("Interstitial_Android");
    auto frames = [&](double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) engine.Frame(1.0 / 60.0);
    };
    frames(0.5);
    unit->Load();
    frames(1.0);
    ASSERT_TRUE(unit->IsLoaded());
    unit->Show();
    frames(0.5);
    Image image;
    ASSERT_TRUE(renderer->ReadScreen(image));
    // 16:9 art on a 4:3 screen: black bands above and below, the art between.
    EXPECT_LT(At(image, kTestWidth / 2, 1).Sum(), 10);
    EXPECT_LT(At(image, kTestWidth / 2, kTestHeight / 2).Sum(), 600) << "no white of the scene shows through";
    EXPECT_GT(At(image, kTestWidth / 2, kTestHeight / 2).Sum(), 5) << "the art is there";
    // The button: 12 px and a share of the screen in radius, in the top right corner.
    const float radius = 0.035f * kTestHeight + 12.0f, margin = 0.02f * kTestHeight;
    const int x = static_cast<int>(kTestWidth - margin - radius);
    const int ringTop = static_cast<int>(margin + radius * 0.2f + radius * 0.08f);
    EXPECT_GT(At(image, x, ringTop).Sum(), 450)
        << "the countdown ring starts full, from the top of the button";
    EXPECT_LT(At(image, x, static_cast<int>(margin + radius)).Sum(), 150) << "its middle is dark";
}

INSTANTIATE_TEST_SUITE_P(Apis, AdScreenTest,
                         ::testing::Values(GraphicsApi::OpenGl33, GraphicsApi::OpenGles30), ApiTestName);

}  // namespace
}  // namespace nc::test
