// The creature drawn offscreen: it stands in view, and its walk changes what the camera sees.
#include "RenderFixture.h"

#include "engine/anim/AnimationModule.h"
#include "engine/anim/Animator.h"
#include "engine/core/SceneLoader.h"

namespace nc::test {
namespace {

// How many pixels differ from the background, and how many differ between two pictures.
int Covered(const Image& image) {
    int n = 0;
    for (int y = 0; y < kTestHeight; ++y)
        for (int x = 0; x < kTestWidth; ++x) n += At(image, x, y).Sum() > 30;
    return n;
}
int Changed(const Image& a, const Image& b) {
    int n = 0;
    for (int y = 0; y < kTestHeight; ++y)
        for (int x = 0; x < kTestWidth; ++x) n += std::abs(At(a, x, y).Sum() - At(b, x, y).Sum()) > 30;
    return n;
}

TEST_P(RenderTest, TheCreatureWalksOnScreen) {
    Engine engine(NC_CONTENT_DIR);
    SceneData data;
    std::string error;
    ASSERT_TRUE(ParseSceneText(NC_CONTENT_DIR, "creature-render.json", R"({"name": "t", "objects": [
        {"name": "Settings", "components": [{"type": "RenderSettings", "ambientLight": [0.4, 0.4, 0.4, 1]}]},
        {"name": "Camera", "position": [4, 1.4, 0], "rotation": [0, -90, 0],
         "components": [{"type": "Camera", "fieldOfView": 60, "clearFlags": "color", "backgroundColor": [0, 0, 0, 1]}]},
        {"name": "Sun", "rotation": [50, -60, 0], "components": [{"type": "Light", "lightType": "directional", "intensity": 1}]},
        {"prefab": "prefabs/creature.json", "name": "Creature"}]})",
                               data, error))
        << error;
    auto scene = InstantiateScene(engine.Context(), data, error);
    ASSERT_TRUE(scene) << error;
    scene->EndLoad();
    scene->Find("Creature")->GetComponent<Animator>()->SetBool("IsWalk", true);
    auto draw = [&] {
        engine.Context().Provide<Renderer>(renderer.get());
        renderer->RenderFrame(scene.get());
        Image image;
        EXPECT_TRUE(renderer->ReadScreen(image));
        return image;
    };
    for (int i = 0; i < 30; ++i) AnimationModule::Run(*scene, 1.0f / 60.0f);  // past the blend into the walk
    const Image stride = draw();
    for (int i = 0; i < 27; ++i) AnimationModule::Run(*scene, 1.0f / 60.0f);  // half a walk cycle on
    const Image passing = draw();
    EXPECT_GT(Covered(stride), kTestWidth * kTestHeight / 60);
    EXPECT_GT(Changed(stride, passing), Covered(stride) / 10);
}

}  // namespace
}  // namespace nc::test
