// The planar mirror on a real offscreen renderer: its reflection cameras, texture, materials and image.
#include "engine/core/Register.h"
#include "engine/render/BeforeRender.h"
#include "engine/render/Texture.h"
#include "game/rendering/MirrorReflection.h"
#include "tests/VecExpect.h"
#include "tests/render/RenderFixture.h"

#include <string>
#include <vector>

namespace nc::test {
namespace {

// Writes down what each camera that draws its object sees of the engine at that moment.
class RenderProbe : public Component, public BeforeRenderListener {
    NC_COMPONENT_BODY(RenderProbe)
public:
    struct Seen {
        Camera* camera = nullptr;
        Vec3 placedAt;  // the camera object's position
        Vec3 eye;       // where its view matrix puts it
        int pixelLights = 0;
        bool invertCulling = false;
        bool insideRendering = false;
    };
    std::vector<Seen> seen;
    void OnBeforeRender(Camera& camera) override {
        seen.push_back({&camera, camera.GetTransform().Position(), camera.Position(),
                        Context().Get<QualitySettings>().PixelLightCount(),
                        Context().Get<Renderer>().InvertCulling(), MirrorReflection::s_InsideRendering});
    }
    const Seen* By(const Camera* camera) const {
        for (const Seen& s : seen)
            if (s.camera == camera) return &s;
        return nullptr;
    }
};
NC_COMPONENT(RenderProbe)

class MirrorTest : public RenderTest {
protected:
    // A mirror of the "plane" primitive (10 m, facing its local up), 2 m across by default.
    MirrorReflection* AddMirror(TestScene& s, Vec3 position, Vec3 euler, Vec3 scale = {0.2f, 1.0f, 0.2f}) {
        auto glass = std::make_shared<Material>("mirror");
        MeshRenderer* r = s.AddMesh("plane", position, glass, scale, euler);
        return r->Owner().AddComponent<MirrorReflection>();
    }
    Image DrawWithQuality(TestScene& s) {
        s.engine.Context().Provide<QualitySettings>(&quality);
        return Draw(s);
    }
    static std::shared_ptr<Material> Glass(const MirrorReflection* mirror) {
        return mirror->GetComponent<MeshRenderer>()->SharedMaterials().front();
    }
};

TEST_P(MirrorTest, ReflectionMatrixMirrorsPointsInThePlane) {
    Mat4 m;
    MirrorReflection::CalculateReflectionMatrix(m, {0.0f, 1.0f, 0.0f, -0.07f});
    ExpectNear(m.MultiplyPoint({0.0f, 1.6f, -2.0f}), {0.0f, -1.46f, -2.0f});
    ExpectNear(m.MultiplyPoint({3.0f, 0.5f, 7.0f}), {3.0f, -0.36f, 7.0f});
    ExpectNear(m.MultiplyPoint({0.0f, 0.07f, 0.0f}), {0.0f, 0.07f, 0.0f});  // on the plane: stays
    // A tilted plane through (1, 1, 0) with normal (1, 1, 0) / sqrt 2.
    const float h = std::sqrt(0.5f);
    MirrorReflection::CalculateReflectionMatrix(m, {h, h, 0.0f, -2.0f * h});
    ExpectNear(m.MultiplyPoint({0.0f, 0.0f, 5.0f}), {2.0f, 2.0f, 5.0f});
}

// The near plane of the oblique projection is the given plane: on it depth is -1, in front of it
// more, behind it less, while x and y stay those of the original projection.
TEST_P(MirrorTest, ObliqueProjectionClipsAtThePlane) {
    const Mat4 original = Mat4::Perspective(60.0f, 1.5f, 0.3f, 100.0f);
    Mat4 p = original;
    const Vec4 plane{0.3f, -0.2f, -0.93f, -4.0f};  // camera space, looking down -z
    MirrorReflection::CalculateObliqueMatrix(p, plane);
    auto depth = [&](Vec3 point) { return p.MultiplyPoint(point).z; };
    const Vec3 onPlane{1.0f, 0.5f, (0.3f - 0.1f - 4.0f) / 0.93f};
    EXPECT_NEAR(plane.x * onPlane.x + plane.y * onPlane.y + plane.z * onPlane.z + plane.w, 0.0f, 1e-5f);
    EXPECT_NEAR(depth(onPlane), -1.0f, 1e-3f);
    EXPECT_GT(depth(onPlane + Vec3{0, 0, -1.0f}), -1.0f);
    EXPECT_LT(depth(onPlane + Vec3{0, 0, 1.0f}), -1.0f);
    const Vec3 x = p.MultiplyPoint({2.0f, 1.0f, -20.0f}), y = original.MultiplyPoint({2.0f, 1.0f, -20.0f});
    EXPECT_NEAR(x.x, y.x, 1e-5f);
    EXPECT_NEAR(x.y, y.y, 1e-5f);
    EXPECT_EQ(MirrorReflection::sgn(-0.5f), -1.0f);
    EXPECT_EQ(MirrorReflection::sgn(0.0f), 0.0f);
    EXPECT_EQ(MirrorReflection::sgn(2.0f), 1.0f);
}

// A floor mirror at the origin reflects the camera at (0, 1.6, -2) to (0, -1.46, -2) for the render
// only; the pixel lights are off and the culling inverted for that render only.
TEST_P(MirrorTest, ReflectionRendersFromTheMirroredCameraWithItsOwnSettings) {
    for (bool disablePixelLights : {true, false}) {
        SCOPED_TRACE(disablePixelLights ? "pixel lights off" : "pixel lights kept");
        TestScene s;
        Camera* camera = s.AddCamera({0.0f, 1.6f, -2.0f}, {40.0f, 0.0f, 0.0f});
        MirrorReflection* mirror = AddMirror(s, {0, 0, 0}, {});
        mirror->m_DisablePixelLights = disablePixelLights;
        // Above the floor in front of the camera: only the reflection sees it.
        RenderProbe* probe = s.AddMesh("box", {0.0f, 1.6f, 2.0f}, MakeMaterial("unlit", Color::White()))
                                 ->Owner()
                                 .AddComponent<RenderProbe>();
        const int pixelLights = quality.PixelLightCount();
        ASSERT_GT(pixelLights, 0);
        DrawWithQuality(s);

        Camera* reflection = mirror->ReflectionCameraFor(*camera);
        ASSERT_TRUE(reflection);
        EXPECT_FALSE(probe->By(camera)) << "the camera itself does not see the box";
        const RenderProbe::Seen* during = probe->By(reflection);
        ASSERT_TRUE(during);
        ExpectNear(during->placedAt, {0.0f, -1.46f, -2.0f});
        ExpectNear(during->eye, {0.0f, -1.46f, -2.0f});
        EXPECT_EQ(during->pixelLights, disablePixelLights ? 0 : pixelLights);
        EXPECT_TRUE(during->invertCulling);
        EXPECT_TRUE(during->insideRendering);

        ExpectNear(reflection->GetTransform().Position(), {0.0f, 1.6f, -2.0f});
        EXPECT_EQ(quality.PixelLightCount(), pixelLights);
        EXPECT_FALSE(renderer->InvertCulling());
        EXPECT_FALSE(MirrorReflection::s_InsideRendering);
    }
}

TEST_P(MirrorTest, TwoCamerasGetTwoReflectionCamerasSharingOneTexture) {
    TestScene s;
    Camera* first = s.AddCamera({-0.5f, 0.0f, -3.0f});
    Camera* second = s.AddCamera({0.5f, 0.2f, -2.5f});
    second->depth = 1.0f;  // draws last
    second->clearFlags = CameraClear::Nothing;
    MirrorReflection* mirror = AddMirror(s, {0, 0, 0}, {-90.0f, 0, 0});
    DrawWithQuality(s);

    ASSERT_EQ(mirror->ReflectionCameraCount(), 2u);
    const std::shared_ptr<RenderTexture> texture = mirror->ReflectionTexture();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 256);
    EXPECT_EQ(texture->Height(), 256);
    EXPECT_EQ(texture->DepthBits(), 16);
    EXPECT_TRUE(texture->isPowerOfTwo);
    EXPECT_EQ(texture->name, "__MirrorReflection" + std::to_string(mirror->Id()));
    for (Camera* camera : {first, second}) {
        Camera* reflection = mirror->ReflectionCameraFor(*camera);
        ASSERT_TRUE(reflection);
        EXPECT_EQ(reflection->Owner().Name(), "Mirror Refl Camera id" + std::to_string(mirror->Id()) +
                                                  " for " + std::to_string(camera->Id()));
        EXPECT_TRUE(reflection->Owner().HiddenFromHierarchy());
        EXPECT_FALSE(reflection->Enabled()) << "it draws only when the mirror asks";
        EXPECT_EQ(reflection->targetTexture, texture);
    }
    EXPECT_NE(mirror->ReflectionCameraFor(*first), mirror->ReflectionCameraFor(*second));
    EXPECT_EQ(Glass(mirror)->GetTexture("_ReflectionTex"), texture);

    // The matrix left on the material is the last camera's: the mirror's centre lands where that
    // camera sees it.
    const Vec4 centre = Glass(mirror)->GetMatrix("_ProjMatrix") * Vec4(0, 0, 0, 1);
    const Vec3 seen = second->WorldToViewportPoint({0, 0, 0});
    EXPECT_NEAR(centre.x / centre.w, seen.x, 1e-4f);
    EXPECT_NEAR(centre.y / centre.w, seen.y, 1e-4f);

    // The next frame reuses everything.
    Camera* kept = mirror->ReflectionCameraFor(*first);
    DrawWithQuality(s);
    EXPECT_EQ(mirror->ReflectionCameraFor(*first), kept);
    EXPECT_EQ(mirror->ReflectionTexture(), texture);
    EXPECT_EQ(mirror->ReflectionCameraCount(), 2u);
}

TEST_P(MirrorTest, MaterialsWithoutTheTexturePropertyGetOnlyTheMatrix) {
    TestScene s;
    Camera* camera = s.AddCamera({0.3f, 0.4f, -3.0f});
    const Vec3 scale{0.2f, 1.0f, 0.3f};
    MirrorReflection* mirror = AddMirror(s, {0, 0, 0}, {-90.0f, 10.0f, 0}, scale);
    auto plain = MakeMaterial("unlit", Color::White());
    mirror->GetComponent<MeshRenderer>()->materials.push_back(plain);
    DrawWithQuality(s);

    EXPECT_TRUE(Glass(mirror)->GetTexture("_ReflectionTex"));
    EXPECT_FALSE(plain->GetTexture("_ReflectionTex"));
    // Both matrices map the unscaled local space to where the camera sees it, in 0..1.
    const Vec3 local{3.0f, 0.0f, -2.0f};
    const Vec3 seen = camera->WorldToViewportPoint(mirror->GetTransform().TransformPoint(local));
    for (const auto& material : {Glass(mirror), plain}) {
        const Vec4 p =
            material->GetMatrix("_ProjMatrix") * Vec4(local.x * scale.x, 0.0f, local.z * scale.z, 1.0f);
        EXPECT_NEAR(p.x / p.w, seen.x, 1e-4f);
        EXPECT_NEAR(p.y / p.w, seen.y, 1e-4f);
    }
}

// Two mirrors face each other; the camera sees only the first. The second, seen in the first one's
// reflection, must not render inside it.
TEST_P(MirrorTest, AMirrorSeenInAReflectionDoesNotRenderAgain) {
    TestScene s;
    Camera* camera = s.AddCamera({0.0f, 0.0f, -3.0f});
    MirrorReflection* front = AddMirror(s, {0, 0, 0}, {-90.0f, 0, 0});
    MirrorReflection* behind = AddMirror(s, {0, 0, -6.0f}, {90.0f, 0, 0});
    RenderProbe* probe = behind->Owner().AddComponent<RenderProbe>();
    DrawWithQuality(s);
    EXPECT_EQ(front->ReflectionCameraCount(), 1u);
    ASSERT_EQ(probe->seen.size(), 1u) << "the mirror behind is drawn in the front one's reflection";
    EXPECT_EQ(probe->seen[0].camera, front->ReflectionCameraFor(*camera));
    EXPECT_EQ(behind->ReflectionCameraCount(), 0u);
    EXPECT_FALSE(behind->ReflectionTexture());
    EXPECT_FALSE(MirrorReflection::s_InsideRendering);
}

TEST_P(MirrorTest, ANewTextureSizeReplacesTheTextureAtTheNextReflection) {
    TestScene s;
    Camera* camera = s.AddCamera({0.0f, 0.0f, -3.0f});
    MirrorReflection* mirror = AddMirror(s, {0, 0, 0}, {-90.0f, 0, 0});
    DrawWithQuality(s);
    std::weak_ptr<RenderTexture> small = mirror->ReflectionTexture();
    mirror->m_TextureSize = 512;
    ASSERT_FALSE(small.expired()) << "the change waits for the next reflection";
    DrawWithQuality(s);
    EXPECT_TRUE(small.expired());
    ASSERT_TRUE(mirror->ReflectionTexture());
    EXPECT_EQ(mirror->ReflectionTexture()->Width(), 512);
    EXPECT_EQ(mirror->ReflectionCameraFor(*camera)->targetTexture, mirror->ReflectionTexture());
    EXPECT_EQ(Glass(mirror)->GetTexture("_ReflectionTex"), mirror->ReflectionTexture());
}

TEST_P(MirrorTest, DisablingReleasesTextureAndCamerasAndEnablingMakesThemAgain) {
    TestScene s;
    Camera* camera = s.AddCamera({0.0f, 0.0f, -3.0f});
    MirrorReflection* mirror = AddMirror(s, {0, 0, 0}, {-90.0f, 0, 0});
    DrawWithQuality(s);
    std::weak_ptr<RenderTexture> texture = mirror->ReflectionTexture();
    WeakRef<Camera> reflection = mirror->ReflectionCameraFor(*camera);
    ASSERT_TRUE(reflection);

    mirror->SetEnabled(false);
    EXPECT_TRUE(texture.expired()) << "no material keeps the released texture alive";
    EXPECT_FALSE(Glass(mirror)->GetTexture("_ReflectionTex"));
    EXPECT_EQ(mirror->ReflectionCameraCount(), 0u);
    s.scene.FlushDestroyed();
    EXPECT_FALSE(reflection);

    mirror->SetEnabled(true);
    DrawWithQuality(s);
    EXPECT_TRUE(mirror->ReflectionTexture());
    EXPECT_TRUE(mirror->ReflectionCameraFor(*camera));
}

TEST_P(MirrorTest, NothingIsMadeForAMirrorWithoutAMaterialOrWithItsRendererOff) {
    struct Case {
        const char* name;
        bool rendererEnabled;
        bool hasMaterial;
    };
    for (const Case& c : {Case{"renderer off", false, true}, Case{"no material", true, false}}) {
        TestScene s;
        Camera* camera = s.AddCamera({0.0f, 0.0f, -3.0f});
        MirrorReflection* mirror = AddMirror(s, {0, 0, 0}, {-90.0f, 0, 0});
        MeshRenderer* r = mirror->GetComponent<MeshRenderer>();
        r->SetEnabled(c.rendererEnabled);
        if (!c.hasMaterial) r->materials = {nullptr};
        mirror->OnBeforeRender(*camera);
        EXPECT_EQ(mirror->ReflectionCameraCount(), 0u) << c.name;
        EXPECT_FALSE(mirror->ReflectionTexture()) << c.name;
        EXPECT_FALSE(MirrorReflection::s_InsideRendering) << c.name;
    }
}

TEST_P(MirrorTest, ReflectionCameraTakesTheViewingCamerasSettings) {
    TestScene s;
    Camera* src = s.AddCamera({0, 0, -3}, {}, CameraClear::Skybox, {0.1f, 0.2f, 0.3f, 1});
    src->fieldOfView = 42.0f;
    src->nearClipPlane = 0.05f;
    src->farClipPlane = 80.0f;
    src->orthographicSize = 3.0f;
    Camera* dest = s.AddCamera({0, 0, 0});
    dest->targetTexture = std::make_shared<RenderTexture>(32, 32, 16);  // square, like a reflection's
    s.engine.Context().Provide<Renderer>(renderer.get());
    Skybox* destSky = dest->Owner().AddComponent<Skybox>();
    MirrorReflection::UpdateCameraModes(*src, dest);
    EXPECT_EQ(dest->clearFlags, CameraClear::Skybox);
    EXPECT_EQ(dest->backgroundColor, src->backgroundColor);
    EXPECT_EQ(dest->fieldOfView, 42.0f);
    EXPECT_EQ(dest->nearClipPlane, 0.05f);
    EXPECT_EQ(dest->farClipPlane, 80.0f);
    EXPECT_EQ(dest->orthographicSize, 3.0f);
    EXPECT_FLOAT_EQ(dest->Aspect(), static_cast<float>(kTestWidth) / kTestHeight)
        << "the screen's, not its own";
    EXPECT_FALSE(destSky->Enabled()) << "the viewing camera has no sky of its own";

    auto sky = std::make_shared<Material>("skybox");
    src->Owner().AddComponent<Skybox>()->material = sky;
    MirrorReflection::UpdateCameraModes(*src, dest);
    EXPECT_TRUE(destSky->Enabled());
    EXPECT_EQ(destSky->material, sky);
    MirrorReflection::UpdateCameraModes(*src, nullptr);  // no reflection camera: nothing to do
}

// Seen in a mirror that faces the camera, a red box behind the camera on its left shows on the
// left and a green one on its right on the right (a camera turned round would see them swapped);
// a blue box behind the mirror, between it and the reflected camera, is clipped away.
TEST_P(MirrorTest, TheMirrorShowsTheRoomBehindTheCameraReversed) {
    TestScene s;
    Camera* camera = s.AddCamera({0.0f, 0.0f, -3.0f});
    AddMirror(s, {0, 0, 0}, {-90.0f, 0, 0}, {0.4f, 1.0f, 0.4f});
    s.AddMesh("box", {-1.5f, 0.0f, -6.0f}, MakeMaterial("unlit", {1, 0, 0, 1}));
    s.AddMesh("box", {1.5f, 0.0f, -6.0f}, MakeMaterial("unlit", {0, 1, 0, 1}));
    s.AddMesh("box", {0.0f, 0.0f, -8.0f}, MakeMaterial("unlit", Color::White()), {20.0f, 20.0f, 0.1f});
    s.AddMesh("box", {0.0f, 0.0f, 1.2f}, MakeMaterial("unlit", {0, 0, 1, 1}), {0.8f, 0.8f, 0.8f});
    const Image image = DrawWithQuality(s);

    // Where the boxes' mirror images behind the glass land on screen (the plane sits 0.07 m in front).
    auto shown = [&](Vec3 mirrored) {
        const Vec3 v = camera->WorldToViewportPoint(mirrored);
        return At(image, static_cast<int>(v.x * kTestWidth), static_cast<int>((1.0f - v.y) * kTestHeight));
    };
    const Rgb left = shown({-1.5f, 0.0f, 5.86f});
    const Rgb right = shown({1.5f, 0.0f, 5.86f});
    const Rgb centre = At(image, kTestWidth / 2, kTestHeight / 2);
    EXPECT_GT(left.r, 200);
    EXPECT_LT(left.g + left.b, 40);
    EXPECT_GT(right.g, 200);
    EXPECT_LT(right.r + right.b, 40);
    EXPECT_GT(centre.Sum(), 600) << "the white wall behind the camera, not the blue box behind the glass";
}

INSTANTIATE_TEST_SUITE_P(Apis, MirrorTest, ::testing::Values(GraphicsApi::OpenGl33, GraphicsApi::OpenGles30),
                         ApiTestName);

}  // namespace
}  // namespace nc::test
