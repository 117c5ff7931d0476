// Skinned meshes on both graphics APIs: posed on the GPU in the colour and shadow passes, and kept by
// culling wherever their joints take them.
#include "RenderFixture.h"

#include "engine/render/Skin.h"

namespace nc::test {
namespace {

class SkinRenderTest : public RenderTest {};

std::pair<int, int> PixelOf(const Camera& camera, Vec3 world) {
    const Vec3 v = camera.WorldToViewportPoint(world);
    return {std::clamp(static_cast<int>(v.x * kTestWidth), 0, kTestWidth - 1),
            std::clamp(static_cast<int>((1.0f - v.y) * kTestHeight), 0, kTestHeight - 1)};
}

// A box stored at the origin, every vertex moved by one joint: where the joint goes, the box goes.
MeshRenderer* AddSkinnedBox(TestScene& s, Vec3 jointPosition, Vec3 scale) {
    const Mesh& box = *Mesh::Primitive("box");
    std::vector<MeshVertex> vertices = box.Vertices();
    for (MeshVertex& v : vertices)
        v.position = {v.position.x * scale.x, v.position.y * scale.y, v.position.z * scale.z};
    std::vector<SkinWeights> skin(vertices.size());
    for (SkinWeights& w : skin) w.weights = {1, 0, 0, 0};
    MeshRenderer* r = s.AddMesh("box", {}, MakeMaterial("lit", Color::White()));
    r->mesh = std::make_shared<Mesh>(vertices, box.Indices(), box.SubMeshes(), skin);
    SceneObject* joint = s.scene.CreateObject("Joint");
    joint->GetTransform().SetPosition(jointPosition);
    Skin* posing = r->Owner().AddComponent<Skin>();
    posing->joints = {joint};
    posing->inverseBindMatrices = {Mat4::Identity()};
    return r;
}

// The camera looks only at x = 5, where the joint has taken the box: drawn there, so the posed
// bounds kept it from being culled at its stored place.
TEST_P(SkinRenderTest, TheColourPassDrawsTheMeshWhereItsJointsPutIt) {
    TestScene s;
    s.Settings(Color::White());
    Camera* camera = s.AddCamera({5, 0, -3});
    camera->fieldOfView = 30.0f;
    AddSkinnedBox(s, {5, 0, 0}, Vec3::One());
    const Image image = Draw(s);
    const auto [x, y] = PixelOf(*camera, {5, 0, -0.5f});
    EXPECT_GT(At(image, x, y).Sum(), 600);
}

// A slab held up at x = 2 by its joint shades the floor under it, not under its stored place.
TEST_P(SkinRenderTest, TheShadowPassCastsThePose) {
    TestScene s;
    s.Settings();
    s.AddMesh("plane", {0, 0, 0}, MakeMaterial("lit", Color::White()));
    AddSkinnedBox(s, {2, 2, 0}, {1, 0.2f, 1});
    Light* light = s.AddLight(LightType::Directional, {0, 4, 0}, {90, 0, 0}, Color::White(), 0.8f);
    light->shadows = true;
    Camera* camera = s.AddCamera({0, 1, -4});
    camera->GetTransform().LookAt({0, 0, 0.5f});
    const Image image = Draw(s);
    const auto [px, py] = PixelOf(*camera, {2, 0, 0});
    const auto [sx, sy] = PixelOf(*camera, {0, 0, 0});
    const int underPose = At(image, px, py).Sum(), underStored = At(image, sx, sy).Sum();
    EXPECT_LT(underPose * 2, underStored)
        << "under the pose " << underPose << ", under the stored place " << underStored;
}

// A skinned figure is drawn before the level whatever their shaders, so that the depth test spares
// the level's pixels it hides. Seen where the two stand in one place: of equal depths the surface
// drawn last shows, which must be the level's.
TEST_P(SkinRenderTest, FiguresAreDrawnBeforeTheLevel) {
    for (const char* figureShader : {"unlit", "lit", "pbr"}) {
        TestScene s;
        s.Settings(Color::White());
        s.AddCamera({0, 0, -3});
        MeshRenderer* figure = AddSkinnedBox(s, {0, 0, 0}, Vec3::One());
        figure->materials = {MakeMaterial(figureShader, Color{1, 0, 0, 1})};
        s.AddMesh("box", {0, 0, 0}, MakeMaterial("lit", Color{0, 0, 1, 1}));
        const Rgb shown = Center(s);
        EXPECT_GT(shown.b, 150) << "the " << figureShader << " figure";
        EXPECT_LT(shown.r, 50) << "the " << figureShader << " figure";
    }
}

INSTANTIATE_TEST_SUITE_P(Apis, SkinRenderTest,
                         ::testing::Values(GraphicsApi::OpenGl33, GraphicsApi::OpenGles30), ApiTestName);

}  // namespace
}  // namespace nc::test
