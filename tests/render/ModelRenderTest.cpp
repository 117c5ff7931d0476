// Models drawn on both graphics APIs: a model's mesh with its file's material, and alpha cut-outs.
#include "RenderFixture.h"

#include "engine/render/RenderMesh.h"
#include "engine/render/Texture.h"

namespace nc::test {
namespace {

class ModelRenderTest : public RenderTest {};

std::pair<int, int> PixelOf(const Camera& camera, Vec3 world) {
    const Vec3 v = camera.WorldToViewportPoint(world);
    return {std::clamp(static_cast<int>(v.x * kTestWidth), 0, kTestWidth - 1),
            std::clamp(static_cast<int>((1.0f - v.y) * kTestHeight), 0, kTestHeight - 1)};
}

// The Head's cube shows the file's 2x2 checker, texel for texel (its sampler says nearest), under
// ambient light alone. Like every non-metal it also reflects a little of that light (1.6 % face on
// at its roughness), which shows on the dark texels.
TEST_P(ModelRenderTest, AModelMeshDrawsWithItsFilesTexture) {
    std::string error;
    auto head =
        Mesh::Decode(std::filesystem::path(NC_SOURCE_DIR) / "tests/engine/data/models/rig.glb#0", error);
    ASSERT_TRUE(head) << error;
    TestScene s;
    s.Settings(Color::White());
    Camera* camera = s.AddCamera({0, 0.15f, -0.65f});
    MeshRenderer* r = s.AddMesh("box", {}, nullptr);
    r->mesh = head;
    r->materials.clear();
    const Image image = Draw(s);
    // Quarters of the face toward the camera (z = -0.15): the diagonal ones match.
    auto quarter = [&](float x, float y) {
        const auto [px, py] = PixelOf(*camera, {x, 0.15f + y, -0.15f});
        return At(image, px, py);
    };
    const Rgb a = quarter(-0.075f, 0.075f), b = quarter(0.075f, 0.075f);
    const Rgb c = quarter(-0.075f, -0.075f), d = quarter(0.075f, -0.075f);
    EXPECT_GT(std::abs(a.Sum() - b.Sum()), 400) << a.Sum() << " " << b.Sum();
    EXPECT_NEAR(a.Sum(), d.Sum(), 6);
    EXPECT_NEAR(b.Sum(), c.Sum(), 6);
    EXPECT_NEAR(std::max(a.Sum(), b.Sum()), 3 * 255, 6);
    const float dark = std::pow((40.0f / 255.0f + 0.055f) / 1.055f, 2.4f);
    EXPECT_NEAR(std::min(a.Sum(), b.Sum()), 3 * Encoded(dark + 0.016f), 9);
}

// A masked material leaves out the texels below its cutoff and draws the rest whole.
TEST_P(ModelRenderTest, AlphaMaskCutsOutTexelsBelowTheCutoff) {
    Image picture;
    picture.width = 2;
    picture.height = 1;
    picture.pixels = {255, 255, 255, 90, 255, 255, 255, 160};
    auto texture = std::make_shared<Texture2D>(picture);
    texture->SetFilterLinear(false);
    texture->SetRepeat(false);
    auto material = MakeMaterial("lit", Color::White());
    material->SetTexture("_MainTex", texture);
    material->SetFloat("_Cutoff", 0.5f);
    TestScene s;
    s.Settings(Color::White());
    Camera* camera = s.AddCamera({0, 0, -2}, {}, CameraClear::Color, {0, 0, 1, 1});
    s.AddMesh("quad", {}, material);
    const Image image = Draw(s);
    const auto [lx, ly] = PixelOf(*camera, {-0.25f, 0, 0});
    const auto [rx, ry] = PixelOf(*camera, {0.25f, 0, 0});
    const Rgb left = At(image, lx, ly), right = At(image, rx, ry);
    // One side is cut away (the blue background shows), the other is drawn opaque white.
    EXPECT_EQ(std::min(left.r, right.r), 0) << left.r << " " << right.r;
    EXPECT_NEAR(std::max(left.r, right.r), 255, 2);
    const Rgb kept = left.r > right.r ? left : right;
    EXPECT_NEAR(kept.b, 255, 2);
}

// The relief tile's domes, lit from one side at a time: the side of a dome that faces the light is
// the brighter, on the tile whose tangents are made on import and on the one whose file has them.
TEST_P(ModelRenderTest, NormalMapsShowTheirReliefUnderAMovingLight) {
    // One dome's centre in the tile's space: the map's second cell across and down.
    const Vec3 dome{0.125f, 0.125f, 0.0f};
    const struct {
        const char* from;
        Vec3 lightEuler;
        Vec3 towardLight;  // a step from the dome's centre toward the light, as the viewer sees it
    } lights[] = {
        {"the right", {0, 135, 0}, {-0.05f, 0, 0}},
        {"the left", {0, -135, 0}, {0.05f, 0, 0}},
        {"above", {45, 180, 0}, {0, 0.05f, 0}},
        {"below", {-45, 180, 0}, {0, -0.05f, 0}},
    };
    for (const char* tile : {"relief.gltf#0", "relief.gltf#1"}) {
        std::string error;
        auto mesh =
            Mesh::Decode(std::filesystem::path(NC_SOURCE_DIR) / "tests/engine/data/models" / tile, error);
        ASSERT_TRUE(mesh) << error;
        for (const auto& light : lights) {
            SCOPED_TRACE(std::string(tile) + " lit from " + light.from);
            TestScene s;
            s.Settings();
            Camera* camera = s.AddCamera(dome + Vec3{0, 0, 0.6f}, {0, 180, 0});
            MeshRenderer* r = s.AddMesh("quad", {}, nullptr);
            r->mesh = mesh;
            r->materials.clear();
            s.AddLight(LightType::Directional, {}, light.lightEuler, Color::White(), 1.0f);
            const Image image = Draw(s);
            const auto [nx, ny] = PixelOf(*camera, dome + light.towardLight);
            const auto [fx, fy] = PixelOf(*camera, dome - light.towardLight);
            const int near = At(image, nx, ny).Sum(), far = At(image, fx, fy).Sum();
            EXPECT_GT(near, far + 90) << "toward the light " << near << ", away " << far;
        }
    }
}

// A cut-out caster's shadow has its holes: the floor under the cut-away half of a leaf is lit, the
// floor under the rest is shaded, with today's lit materials and with a model's.
TEST_P(ModelRenderTest, CutOutCastersCastCutOutShadows) {
    Image picture;
    picture.width = 2;
    picture.height = 1;
    picture.pixels = {255, 255, 255, 0, 255, 255, 255, 255};
    auto texture = std::make_shared<Texture2D>(picture, true, false);
    texture->SetFilterLinear(false);
    texture->SetRepeat(false);
    for (const char* shader : {"lit", "pbr"}) {
        SCOPED_TRACE(shader);
        TestScene s;
        s.Settings();
        s.AddMesh("plane", {}, MakeMaterial("lit", Color::White()));
        auto leaf = MakeMaterial(shader, Color::White());
        leaf->SetTexture("_MainTex", texture);
        leaf->SetFloat("_Cutoff", 0.5f);
        s.AddMesh("quad", {0, 1, 0}, leaf, {2, 2, 1}, {90, 0, 0});
        s.AddLight(LightType::Directional, {0, 4, 0}, {90, 0, 0}, Color::White(), 0.8f)->shadows = true;
        Camera* camera = s.AddCamera({0, 0.5f, -4});
        camera->GetTransform().LookAt({0, 0, 0});
        const Image image = Draw(s);
        const auto [cx, cy] = PixelOf(*camera, {-0.5f, 0, 0});
        const auto [sx, sy] = PixelOf(*camera, {0.5f, 0, 0});
        const int underHole = At(image, cx, cy).Sum(), underLeaf = At(image, sx, sy).Sum();
        EXPECT_LT(underLeaf * 2, underHole)
            << "under the leaf " << underLeaf << ", under its hole " << underHole;
    }
}

// A model's pictures leave the CPU once they are on the GPU, and a renderer made later (a new
// device) decodes them again from the file's bytes and draws the same.
TEST_P(ModelRenderTest, ModelPicturesLeaveTheCpuOnceUploaded) {
    std::string error;
    auto mesh =
        Mesh::Decode(std::filesystem::path(NC_SOURCE_DIR) / "tests/engine/data/models/relief.gltf#0", error);
    ASSERT_TRUE(mesh) << error;
    auto draw = [&] {
        TestScene s;
        s.Settings(Color::White());
        s.AddCamera({0, 0, 1}, {0, 180, 0});
        MeshRenderer* r = s.AddMesh("quad", {}, nullptr);
        r->mesh = mesh;
        r->materials.clear();
        return Center(s);
    };
    const Rgb first = draw();
    const auto normals =
        std::dynamic_pointer_cast<Texture2D>(FileMaterials(*mesh)[0]->GetTexture("_BumpMap"));
    ASSERT_NE(normals, nullptr);
    EXPECT_FALSE(normals->HasPixels());
    renderer.reset();
    SetUp();
    const Rgb again = draw();
    EXPECT_EQ(first.Sum(), again.Sum());
    EXPECT_GT(first.Sum(), 200);
}

INSTANTIATE_TEST_SUITE_P(Apis, ModelRenderTest,
                         ::testing::Values(GraphicsApi::OpenGl33, GraphicsApi::OpenGles30), ApiTestName);

}  // namespace
}  // namespace nc::test
