// Pixel tests of the renderer on both OpenGL 3.3 core and OpenGL ES 3.0, offscreen.
#include "RenderFixture.h"
#include "engine/core/Register.h"

#include "engine/render/BeforeRender.h"
#include "engine/render/ImageEffects.h"
#include "engine/render/Painter2D.h"
#include "engine/render/PostProcessing.h"
#include "engine/render/Texture.h"

#include <filesystem>
#include <unistd.h>

namespace nc::test {
namespace {

int MaxDifference(const Image& a, const Image& b) {
    int most = 0;
    // Stops at the shorter image, so the result covers the bytes both have.
    for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
        most = std::max(most, std::abs(static_cast<int>(a.pixels[i]) - static_cast<int>(b.pixels[i])));
    return most;
}

// Where a world point lands in the image, in pixels from the top left.
std::pair<int, int> PixelOf(const Camera& camera, Vec3 world) {
    // Viewport y grows upwards and image rows grow downwards, hence 1 - y. The middle (0.5, 0.5)
    // gives pixel (32, 24), and the clamp brings x = 1, which would be column 64, back to 63.
    const Vec3 v = camera.WorldToViewportPoint(world);
    return {std::clamp(static_cast<int>(v.x * kTestWidth), 0, kTestWidth - 1),
            std::clamp(static_cast<int>((1.0f - v.y) * kTestHeight), 0, kTestHeight - 1)};
}

TEST_P(RenderTest, ClearsToTheBackgroundColourAndBlackWithoutCameras) {
    TestScene s;
    // Without a camera the frame still has to be cleared to black instead of showing old contents.
    Rgb empty = Center(s);
    EXPECT_EQ(empty.Sum(), 0);
    s.AddCamera({0, 0, -3}, {}, CameraClear::Color, {0.5f, 0.25f, 1.0f, 1.0f});
    const Rgb c = Center(s);
    // Background colours are linear, so 0.5 is expected as 188 on screen and not as 128.
    EXPECT_NEAR(c.r, Encoded(0.5f), 2);
    EXPECT_NEAR(c.g, Encoded(0.25f), 2);
    EXPECT_NEAR(c.b, 255, 1);
}

TEST_P(RenderTest, UnlitBoxShowsItsColourAndOnlyWhereItIs) {
    TestScene s;
    s.AddCamera({0, 0, -3});
    s.AddMesh("box", {0, 0, 0}, MakeMaterial("unlit", {1, 0, 0, 1}));
    const Image image = Draw(s);
    const Rgb center = At(image, kTestWidth / 2, kTestHeight / 2);
    EXPECT_EQ(center.r, 255);
    EXPECT_EQ(center.g + center.b, 0);
    // The corner is outside the box, which proves that the red comes from the mesh and not from a
    // screen filled with it.
    EXPECT_EQ(At(image, 1, 1).Sum(), 0);
}

TEST_P(RenderTest, LitBoxFollowsItsLights) {
    struct Case {
        const char* name;
        LightType type;
        Vec3 position;
        Vec3 euler;
        bool lit;
    };
    // Unrotated lights shine along +Z, as the camera looks, and a yaw of 180 turns them back. The
    // camera sees the box face at z = -0.5, so a light beyond the box reaches its far side and
    // leaves the visible face dark.
    const Case cases[] = {
        {"directional from the camera", LightType::Directional, {0, 0, -5}, {0, 0, 0}, true},
        {"directional from behind", LightType::Directional, {0, 0, 5}, {0, 180, 0}, false},
        {"point in front", LightType::Point, {0, 0, -1.5f}, {}, true},
        {"point behind", LightType::Point, {0, 0, 1.5f}, {}, false},
        {"spot aimed at it", LightType::Spot, {0, 0, -2}, {0, 0, 0}, true},
        {"spot aimed away", LightType::Spot, {0, 0, -2}, {0, 180, 0}, false},
    };
    for (const Case& c : cases) {
        // A new scene per case, or the lights of earlier rows would add up.
        TestScene s;
        // Sets the ambient light to black, so that a face without direct light can be expected
        // close to 0.
        s.Settings();
        s.AddCamera({0, 0, -3});
        s.AddMesh("box", {0, 0, 0}, MakeMaterial("lit", Color::White()));
        Light* l = s.AddLight(c.type, c.position, c.euler, Color::White(), 2.0f);
        l->spotAngle = 60.0f;
        const Rgb px = Center(s);
        if (c.lit)
            EXPECT_GT(px.r, 200) << c.name;
        else
            EXPECT_LT(px.r, 8) << c.name;
    }
}

TEST_P(RenderTest, AmbientAndEmissionLightWithoutLights) {
    TestScene s;
    s.Settings({0.25f, 0.25f, 0.25f, 1});
    s.AddCamera({0, 0, -3});
    auto lit = MakeMaterial("lit", Color::White());
    s.AddMesh("box", {0, 0, 0}, lit);
    EXPECT_NEAR(Center(s).g, Encoded(0.25f), 2);

    // The mesh holds this same material, so changes show in the next frame. A black base colour
    // takes the ambient light out, and what remains is the emission.
    lit->SetColor("_Color", Color::Black());
    lit->SetColor("_EmissionColor", {0, 0.5f, 0, 1});
    const Rgb glowing = Center(s);
    EXPECT_NEAR(glowing.g, Encoded(0.5f), 2);
    EXPECT_EQ(glowing.r, 0);
}

TEST_P(RenderTest, ExponentialFogFallsOffWithDistance) {
    const float density = 0.15f;
    for (float distance : {2.0f, 6.0f, 12.0f}) {
        TestScene s;
        RenderSettings* settings = s.Settings();
        settings->fog = true;
        settings->fogDensity = density;
        settings->fogColor = {0, 0, 1, 1};
        s.AddCamera({0, 0, 0});
        // Scaled to 100 so that the centre pixel shows the quad at the largest distance as well.
        s.AddMesh("quad", {0, 0, distance}, MakeMaterial("unlit", Color::White()), {100, 100, 1});
        const Rgb px = Center(s);
        // At distance 6 this is exp(-0.9), about 0.41. Red keeps that share of the white, while
        // blue gets it back from the fog: 0.41 + 0.59 = 1, which is why blue stays at 255.
        const float kept = std::exp(-density * distance);
        EXPECT_NEAR(px.r, Encoded(kept), 3) << distance;
        EXPECT_NEAR(px.b, 255, 1) << distance;
    }
}

TEST_P(RenderTest, FogFadesWhatAnAdditiveSurfaceAddsWithoutAddingItsColour) {
    // Rain sheets and glows far in a blue fog: they fade out, they must not paint the fog's blue
    // over the black behind them (nor once more for each sheet).
    const float density = 0.15f, distance = 6.0f;
    TestScene s;
    RenderSettings* settings = s.Settings();
    settings->fog = true;
    settings->fogDensity = density;
    settings->fogColor = {0, 0, 1, 1};
    s.AddCamera({0, 0, 0}, {}, CameraClear::Color, Color::Black());
    auto glow = MakeMaterial("unlit", Color::White());
    glow->SetBlend(BlendMode::Additive);
    s.AddMesh("quad", {0, 0, distance}, glow, {100, 100, 1});
    // The second sheet is a hair behind the first. Both add about 0.41, together 0.81, which stays
    // below 1, so clipping cannot hide a wrong sum.
    s.AddMesh("quad", {0, 0, distance + 0.01f}, glow, {100, 100, 1});
    const Rgb px = Center(s);
    EXPECT_NEAR(px.r, Encoded(2.0f * std::exp(-density * distance)), 3);
    // White light adds equal red and blue, so blue above red would be fog colour painted in.
    EXPECT_EQ(px.b, px.r) << "no fog colour added";
}

TEST_P(RenderTest, RenderTextureIsDrawnOnAQuad) {
    for (bool byCode : {false, true}) {
        TestScene s;
        auto target = std::make_shared<RenderTexture>(32, 32, 16);
        // This camera looks past the quad at x = 100, so its target holds plain green and the
        // texture is not sampled while it is being drawn to.
        Camera* offscreen = s.AddCamera({0, 0, -3}, {}, CameraClear::Color, {0, 1, 0, 1});
        offscreen->targetTexture = target;
        // The texture must be filled before the second camera shows it, so this one goes first.
        offscreen->depth = -1;
        s.AddCamera({100, 0, -1});
        auto screen = MakeMaterial("unlit", Color::White());
        screen->SetTexture("_MainTex", target);
        s.AddMesh("quad", {100, 0, 0}, screen, {4, 4, 1});
        if (byCode) {
            s.engine.Context().Provide<Renderer>(
                renderer.get());           // a camera draws through its engine's renderer
            offscreen->SetEnabled(false);  // hidden cameras draw only when code asks
            // The camera is disabled by now, so the green on the quad can come from this call
            // alone.
            offscreen->Render();
        }
        const Rgb px = Center(s);
        EXPECT_EQ(px.g, 255) << byCode;
        EXPECT_EQ(px.r + px.b, 0) << byCode;
    }
}

TEST_P(RenderTest, InvertedCullingSwapsVisibleFaces) {
    struct Case {
        float yaw;
        bool invert;
        bool visible;
    };
    // The quad shows its front at yaw 0 and its back at 180. Inverted culling swaps which of them
    // is drawn, so the two visible cases are those where both values are off or both are on.
    for (const Case c :
         {Case{0, false, true}, Case{180, false, false}, Case{0, true, false}, Case{180, true, true}}) {
        TestScene s;
        s.AddCamera({0, 0, -3});
        s.AddMesh("quad", {0, 0, 0}, MakeMaterial("unlit", Color::White()), Vec3::One(), {0, c.yaw, 0});
        // The flag lives in the renderer, which outlasts the scene of one round, so each round
        // sets it anew.
        renderer->SetInvertCulling(c.invert);
        EXPECT_EQ(Center(s).Sum() > 0, c.visible) << "yaw " << c.yaw << " invert " << c.invert;
    }
}

// Grey and RGB pictures keep their channels on the GPU and still show their own colour: grey reads
// as (v, v, v, 1), sRGB ones are decoded, linear ones are not.
TEST_P(RenderTest, PicturesOfEveryChannelCountShowTheirColour) {
    struct Case {
        const char* name;
        int channels;
        std::vector<std::uint8_t> pixel;
        bool srgb;
        Rgb shown;
    };
    // An sRGB texel is decoded on reading and encoded again for the screen, so 90 comes back as
    // 90. A linear 128 is encoded once and shows as 188.
    const Case cases[] = {
        {"grey sRGB", 1, {90}, true, {90, 90, 90}},
        {"grey linear",
         1,
         {128},
         false,
         {Encoded(128 / 255.0f), Encoded(128 / 255.0f), Encoded(128 / 255.0f)}},
        {"RGB sRGB", 3, {200, 100, 30}, true, {200, 100, 30}},
        {"RGB linear", 3, {255, 64, 0}, false, {255, Encoded(64 / 255.0f), 0}},
        {"RGBA sRGB", 4, {20, 160, 240, 255}, true, {20, 160, 240}},
    };
    for (const Case& c : cases) {
        Image image;
        image.width = image.height = 4;
        image.channels = c.channels;
        // All 16 pixels are alike, so filtering and the exact sampling position cannot change the
        // result.
        for (int i = 0; i < 16; ++i) image.pixels.insert(image.pixels.end(), c.pixel.begin(), c.pixel.end());
        TestScene s;
        s.AddCamera({0, 0, -1});
        auto material = MakeMaterial("unlit", Color::White());
        material->SetTexture("_MainTex", std::make_shared<Texture2D>(image, c.srgb));
        s.AddMesh("quad", {0, 0, 0}, material, {10, 10, 1});
        const Rgb shown = Center(s);
        EXPECT_NEAR(shown.r, c.shown.r, 1) << c.name;
        EXPECT_NEAR(shown.g, c.shown.g, 1) << c.name;
        EXPECT_NEAR(shown.b, c.shown.b, 1) << c.name;
    }
}

class EffectsTest : public RenderTest {
protected:
    // A flat picture over the whole screen.
    Camera* Picture(TestScene& s, Color color) {
        Camera* camera = s.AddCamera({0, 0, -1});
        s.AddMesh("quad", {0, 0, 0}, MakeMaterial("unlit", color), {10, 10, 1});
        return camera;
    }
};

TEST_P(EffectsTest, BrightnessScalesTheImage) {
    struct Case {
        float brightness;
        bool enabled;
        float factor;
    };
    // The factor is 1 + brightness / 100: 50 gives 1.5 and -50 gives 0.5. A disabled effect must
    // leave the image alone.
    for (const Case c :
         {Case{50, true, 1.5f}, Case{-50, true, 0.5f}, Case{0, true, 1.0f}, Case{50, false, 1.0f}}) {
        TestScene s;
        Camera* camera = Picture(s, {0.2f, 0.2f, 0.2f, 1});
        auto* effect = camera->Owner().AddComponent<BrightnessContrastGamma>();
        effect->brightness = c.brightness;
        effect->SetEnabled(c.enabled);
        // The factor applies to the encoded value. Linear 0.2 shows as 124, so 186 is expected at
        // brightness 50; scaling the linear colour would give another number.
        EXPECT_NEAR(Center(s).g, Encoded(0.2f) * c.factor, 2) << c.brightness << " enabled " << c.enabled;
    }
}

TEST_P(EffectsTest, NeutralFrostAndTechnicolorChangeNothing) {
    TestScene s;
    Camera* camera = Picture(s, {0.6f, 0.3f, 0.1f, 1});
    // Drawn before the effects are added, as the picture to compare with.
    const Image plain = Draw(s);
    camera->Owner().AddComponent<Frost>()->scale = 0.0f;
    camera->Owner().AddComponent<Technicolor>()->amount = 0.0f;
    // One step of difference is allowed, as extra passes may round.
    EXPECT_LE(MaxDifference(plain, Draw(s)), 1);
}

TEST_P(EffectsTest, StrongFrostWhitensTheEdgesAndTechnicolorShiftsColours) {
    TestScene s;
    Camera* camera = Picture(s, {0.3f, 0.12f, 0.05f, 1});
    const Image plain = Draw(s);
    Frost* frost = camera->Owner().AddComponent<Frost>();
    frost->scale = 12.6f;
    const Image frosted = Draw(s);
    // The sum covers three channels, so 150 means about 50 more in each.
    EXPECT_GT(At(frosted, 0, 0).Sum(), At(plain, 0, 0).Sum() + 150);
    // The picture has much more red than blue. Blue close to red at the corner therefore shows
    // that the frost brings its own cold tint.
    EXPECT_GT(At(frosted, 0, 0).b, At(frosted, 0, 0).r - 20);  // icy, not warm
    // Switched off again, so that the next difference is the work of Technicolor alone.
    frost->SetEnabled(false);
    camera->Owner().AddComponent<Technicolor>()->amount = 0.851f;
    EXPECT_GT(MaxDifference(plain, Draw(s)), 12);
}

TEST_P(EffectsTest, PostProcessingWorksWhileItsObjectIsActive) {
    TestScene s;
    Picture(s, {0.2f, 0.2f, 0.2f, 1});
    const Image plain = Draw(s);
    // The component sits on an object of its own, not on the camera, and still affects what the
    // camera shows.
    SceneObject* volume = s.scene.CreateObject("PostProcessing");
    PostProcessing* post = volume->AddComponent<PostProcessing>();
    // Bloom and grain are off, which leaves the vignette to darken the corner and the tone map to
    // change the centre.
    post->bloomIntensity = 0.0f;
    post->vignette = 0.6f;
    post->grain = 0.0f;
    const Image processed = Draw(s);
    EXPECT_LT(At(processed, 0, 0).Sum(),
              At(processed, kTestWidth / 2, kTestHeight / 2).Sum() - 30);  // vignette
    EXPECT_NE(At(processed, kTestWidth / 2, kTestHeight / 2).g,
              At(plain, kTestWidth / 2, kTestHeight / 2).g);  // tone map
    // Deactivating the object is enough to bring back the plain picture; the component itself
    // stays enabled.
    volume->SetActive(false);
    EXPECT_LE(MaxDifference(plain, Draw(s)), 1);
}

TEST_P(EffectsTest, BloomSpreadsEmissiveLightAndGrainAddsNoise) {
    TestScene s;
    s.Settings();
    s.AddCamera({0, 0, -3});
    auto glow = MakeMaterial("lit", Color::Black());
    // An emission of 8 is far above white. The black base colour leaves it as the quad's light.
    glow->SetColor("_EmissionColor", {8, 8, 8, 1});
    s.AddMesh("quad", {0, 0, 0}, glow, {0.3f, 0.3f, 1});
    PostProcessing* post = s.scene.CreateObject("PostProcessing")->AddComponent<PostProcessing>();
    post->vignette = 0.0f;
    post->grain = 0.0f;
    post->bloomIntensity = 0.0f;
    // The sample lies 8 pixels beside the middle of the small quad. It is taken without bloom
    // first, so the second reading shows what spreads there.
    const Rgb near = At(Draw(s), kTestWidth / 2 + 8, kTestHeight / 2);
    post->bloomIntensity = 1.0f;
    const Rgb bloomed = At(Draw(s), kTestWidth / 2 + 8, kTestHeight / 2);
    EXPECT_GT(bloomed.Sum(), near.Sum() + 30);

    Image noise;
    noise.width = noise.height = 16;
    for (int i = 0; i < 16 * 16; ++i) {
        // A fixed pattern instead of random numbers, so runs repeat. Neighbours differ strongly:
        // the first values are 13, 110, 207 and 53.
        const auto v = static_cast<std::uint8_t>((i * 97 + 13) % 251);
        noise.pixels.insert(noise.pixels.end(), {v, v, v, 255});
    }
    post->grainTexture = std::make_shared<Texture2D>(noise, false, false);
    post->grain = 0.5f;
    // Bloom goes off again so that its soft gradient does not add to the spread measured below.
    post->bloomIntensity = 0.0f;
    const Image grainy = Draw(s);
    int lo = 255, hi = 0;
    // Looks along a short stretch near the top edge, away from the glowing quad, where the
    // background would be even without grain.
    for (int x = 0; x < 10; ++x) {
        lo = std::min(lo, At(grainy, x, 2).g);
        hi = std::max(hi, At(grainy, x, 2).g);
    }
    EXPECT_GT(hi - lo, 4);
}

TEST_P(RenderTest, NearestLightsArePixelLitUpToTheCount) {
    // A large quad has its vertices far from the lights, so only per-pixel light reaches its centre.
    struct Case {
        int count;
        bool redBright, greenBright;
    };
    // Red is 0.3 from the quad and green 0.6, so with a count of 1 red gets the per-pixel slot.
    // The corners are about 2.8 from either light, close to the range of 3, so light worked out
    // there is too weak to pass 150 in the centre.
    for (const Case c : {Case{0, false, false}, Case{1, true, false}, Case{2, true, true}}) {
        TestScene s;
        s.Settings();
        s.AddCamera({0, 0, -2.5f});
        s.AddMesh("quad", {0, 0, 0}, MakeMaterial("lit", Color::White()), {4, 4, 1});
        s.AddLight(LightType::Point, {0, 0, -0.3f}, {}, {1, 0, 0, 1}, 1.0f, 3.0f);
        s.AddLight(LightType::Point, {0, 0, -0.6f}, {}, {0, 1, 0, 1}, 1.0f, 3.0f);
        quality.SetPixelLightCount(c.count);
        const Rgb px = Center(s);
        EXPECT_EQ(px.r > 150, c.redBright) << c.count << " r=" << px.r;
        EXPECT_EQ(px.g > 150, c.greenBright) << c.count << " g=" << px.g;
    }
    // Choosing a level ends the override set in the loop and returns to the preset's own count.
    quality.SetLevel(3);
    EXPECT_EQ(quality.PixelLightCount(), quality.Current().pixelLightCount);
}

TEST_P(RenderTest, MatricesSetByCodeAreUsedUntilReset) {
    TestScene s;
    s.AddMesh("box", {0, 0, 0}, MakeMaterial("unlit", {1, 0, 0, 1}));
    Camera* looking = s.AddCamera({0, 0, -3});
    // The view is taken from a camera that faces the box. That camera is then disabled, so the
    // image comes from the one facing away.
    const Mat4 view = looking->WorldToCameraMatrix();
    looking->SetEnabled(false);
    Camera* away = s.AddCamera({0, 0, -3}, {0, 180, 0});
    EXPECT_EQ(Center(s).r, 0);
    // The transform still points away; the box appears because the matrix set here takes its
    // place.
    away->SetWorldToCameraMatrix(view);
    EXPECT_EQ(Center(s).r, 255);
    EXPECT_EQ(At(Draw(s), 1, 1).r, 0);
    // With 5 degrees the view at the box face, 2.5 away, reaches about 0.11 up and 0.15 sideways.
    // The face reaches 0.5, so it covers the corner pixel too.
    away->SetProjectionMatrix(Mat4::Perspective(5.0f, away->Aspect(), 0.3f, 100.0f));
    EXPECT_EQ(At(Draw(s), 1, 1).r, 255);  // a narrow lens fills the view with the box
    away->ResetWorldToCameraMatrix();
    away->ResetProjectionMatrix();
    // Empty again: the camera is back to its own transform, which looks away from the box.
    EXPECT_EQ(Center(s).r, 0);
}

TEST_P(RenderTest, SkyboxClearsToTheSkyAndACameraSkyOverridesTheScene) {
    TestScene s;
    auto sky = std::make_shared<Material>("skybox");
    sky->SetColor("_SkyColor", {0, 0, 1, 1});
    sky->SetColor("_HorizonColor", {0, 0, 1, 1});
    sky->SetColor("_GroundColor", {1, 0, 0, 1});
    s.Settings()->skybox = sky;
    Camera* camera = s.AddCamera({0, 0, 0}, {}, CameraClear::Skybox);
    Image image = Draw(s);
    // The camera is level, so rows near the top look above the horizon and rows near the bottom
    // look at the ground.
    EXPECT_GT(At(image, kTestWidth / 2, 2).b, 200);
    EXPECT_GT(At(image, kTestWidth / 2, kTestHeight - 3).r, 200);
    auto own = std::make_shared<Material>("skybox");
    // All three colours are green, so the centre pixel is green whichever part of the sky it falls
    // on.
    for (const char* p : {"_SkyColor", "_HorizonColor", "_GroundColor"}) own->SetColor(p, {0, 1, 0, 1});
    // The scene's sky stays set, which makes this a test of precedence: the sky on the camera's
    // own object wins.
    camera->Owner().AddComponent<Skybox>()->material = own;
    EXPECT_GT(Center(s).g, 200);
}

TEST_P(RenderTest, KeyLightsCastShadowsWhenThePresetHasThem) {
    for (LightType type : {LightType::Spot, LightType::Directional}) {
        for (bool shadows : {true, false}) {
            TestScene s;
            s.Settings();
            s.AddMesh("plane", {0, 0, 0}, MakeMaterial("lit", Color::White()));
            // A thin slab between the light at height 4 and the ground. For the spot light its
            // shadow reaches about 1.05 from the middle: 0.5 * 4 / 1.9.
            s.AddMesh("box", {0, 2, 0}, MakeMaterial("lit", Color::White()), {1, 0.2f, 1});
            Light* light = s.AddLight(type, {0, 4, 0}, {90, 0, 0}, Color::White(),
                                      type == LightType::Spot ? 12.0f : 0.8f);
            light->spotAngle = 100.0f;
            // Half of 90 degrees from a height of 4 lights a circle of radius 4 at full strength,
            // so the point at 2.5 is well inside it.
            light->innerSpotAngle = 90.0f;
            light->shadows = shadows;
            // At height 1 the camera is below the slab, whose underside is at 1.9, so it can see
            // the ground in the shadow.
            Camera* camera = s.AddCamera({0, 1, -4});
            camera->GetTransform().LookAt({0, 0, 0.5f});
            const Image image = Draw(s);
            // One ground point straight under the slab and one beside it. They are found through
            // the camera, so moving the camera needs no new pixel numbers.
            const auto [sx, sy] = PixelOf(*camera, {0, 0, 0});
            const auto [lx, ly] = PixelOf(*camera, {2.5f, 0, 0});
            const int shaded = At(image, sx, sy).Sum(), lit = At(image, lx, ly).Sum();
            // Both directions are checked: without shadows the same point must be about as bright
            // as the open ground, so the darkness comes from the shadow and not from the angle.
            if (shadows)
                EXPECT_LT(shaded * 2, lit) << "shadowed " << shaded << " lit " << lit;
            else
                EXPECT_GT(shaded, lit / 2) << "no shadows " << shaded << " lit " << lit;
        }
    }
}

// The atlas holds a tile per casting light (two side by side, then 2x2), and each light's shadow
// falls from its own tile.
TEST_P(RenderTest, TheShadowAtlasHasATilePerCastingLight) {
    const std::size_t tile = static_cast<std::size_t>(quality.Current().shadowMapSize);
    // Four bytes per texel of a square tile, so a size of 1024 would make 4 MiB.
    const std::size_t tileBytes = tile * tile * 4;
    std::size_t withoutShadows = 0;
    // Number of casting lights and the tiles the atlas then holds. Three lights already need the
    // 2x2 layout, so they cost as much as four. The row with 0 must stay first, as it provides the
    // baseline.
    const std::pair<int, std::size_t> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 4}};
    for (auto [casting, tiles] : cases) {
        TestScene s;
        s.Settings();
        s.AddMesh("plane", {0, 0, 0}, MakeMaterial("lit", Color::White()));
        s.AddMesh("box", {0, 2, 0}, MakeMaterial("lit", Color::White()), {1, 0.2f, 1});
        // The row with 0 still gets one light, without a shadow, so that its scene is lit like the
        // others and differs by the atlas.
        for (int i = 0; i < std::max(casting, 1); ++i) {
            // A quarter of the intensity of 12, so four lights together reach 12.
            Light* light = s.AddLight(LightType::Spot, {0, 4, 0}, {90, 0, 0}, Color::White(), 12.0f / 4);
            light->spotAngle = 100.0f;
            light->innerSpotAngle = 90.0f;
            light->shadows = i < casting;
        }
        Camera* camera = s.AddCamera({0, 1, -4});
        camera->GetTransform().LookAt({0, 0, 0.5f});
        Draw(s);
        const Image image = Draw(s);  // the atlas of the frame before is freed by now
        const std::size_t bytes = renderer->Stats().textureBytes;
        if (casting == 0) withoutShadows = bytes;
        // Subtracting the baseline leaves the atlas, whatever other textures the renderer holds.
        EXPECT_EQ(bytes - withoutShadows, tiles * tileBytes) << casting << " casting lights";
        if (casting == 0) continue;
        const auto [sx, sy] = PixelOf(*camera, {0, 0, 0});
        const auto [lx, ly] = PixelOf(*camera, {2.5f, 0, 0});
        const int shaded = At(image, sx, sy).Sum(), lit = At(image, lx, ly).Sum();
        // Every light in these rows casts. If one of them missed its tile, its light would still
        // fall under the slab and brighten the point.
        EXPECT_LT(shaded * 2, lit) << casting << " casting lights: shadowed " << shaded << " lit " << lit;
    }
}

TEST_P(RenderTest, PresetsChangeTheSceneTargetAtOnce) {
    TestScene s;
    s.AddCamera({0, 0, -3});
    quality.SetLevel(0);
    Draw(s);
    int w = 0, h = 0;
    renderer->SceneTargetSize(w, h);
    EXPECT_EQ(w, static_cast<int>(std::lround(kTestWidth * quality.Current().renderScale)));
    EXPECT_EQ(h, static_cast<int>(std::lround(kTestHeight * quality.Current().renderScale)));
    // Makes sure that the lowest preset really scales down; at a scale of 1 the two checks above
    // would prove little.
    EXPECT_LT(w, kTestWidth);
    quality.SetLevel(3);
    // The size belongs to the last frame drawn, so a frame must follow the level change before it
    // is read.
    Draw(s);
    renderer->SceneTargetSize(w, h);
    EXPECT_EQ(w, kTestWidth);
    EXPECT_EQ(h, kTestHeight);
}

TEST_P(RenderTest, RepeatedMeshesDrawTogetherAndHiddenOnesAreCulled) {
    TestScene s;
    s.AddCamera({0, 5, -30}, {10, 0, 0});
    auto wall = MakeMaterial("lit", Color::White());
    auto trim = MakeMaterial("lit", {0.5f, 0.5f, 0.5f, 1});
    // Rows of 20 boxes that alternate between two materials. Batching has to gather them by
    // material, as drawing in this order would switch at every box.
    for (int i = 0; i < 300; ++i)
        s.AddMesh("box", {static_cast<float>(i % 20) - 10, 0, static_cast<float>(i / 20)},
                  i % 2 ? wall : trim);
    Draw(s);
    RenderStats stats = renderer->Stats();
    EXPECT_LE(stats.lastDrawCalls, 4);  // two batches and the composite
    // 300 boxes of 12 triangles make 3600, and the composite adds one triangle that covers the
    // screen.
    EXPECT_EQ(stats.lastTriangles, 300 * 12 + 1);
    // These stand at z = -40 to -139, behind a camera at -30 that looks towards +Z. They use a
    // material that is already batched, so the triangle count is what shows whether they were
    // culled.
    for (int i = 0; i < 100; ++i) s.AddMesh("box", {0, 0, -40.0f - i}, wall);  // behind the camera
    Draw(s);
    EXPECT_EQ(renderer->Stats().lastTriangles, 300 * 12 + 1);
}

// Counts its calls and remembers the last camera, so a test can tell how often and for which
// camera the renderer called the hook.
class HookProbe : public Component, public BeforeRenderListener {
    NC_COMPONENT_BODY(HookProbe)
public:
    int calls = 0;
    Camera* seen = nullptr;
    void OnBeforeRender(Camera& camera) override {
        ++calls;
        seen = &camera;
    }
};
NC_COMPONENT(HookProbe)

TEST_P(RenderTest, BeforeRenderHooksRunForObjectsTheCameraDraws) {
    TestScene s;
    Camera* camera = s.AddCamera({0, 0, -3});
    MeshRenderer* inView = s.AddMesh("box", {0, 0, 0}, MakeMaterial("unlit", Color::White()));
    // The camera is at z = -3 and looks along +Z, so this box is behind it and its hook must stay
    // silent.
    MeshRenderer* behind = s.AddMesh("box", {0, 0, -10}, MakeMaterial("unlit", Color::White()));
    HookProbe* seen = inView->Owner().AddComponent<HookProbe>();
    HookProbe* unseen = behind->Owner().AddComponent<HookProbe>();
    s.scene.RunStarts();
    Draw(s);
    Draw(s);
    // Two frames with one camera give two calls, one per frame.
    EXPECT_EQ(seen->calls, 2);
    EXPECT_EQ(seen->seen, camera);
    EXPECT_EQ(unseen->calls, 0);
}

TEST_P(RenderTest, ScreenshotHoldsTheFinalImageWithTheOverlay) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("nc-shot-" + std::to_string(::getpid()) + ".png");
    std::string error;
    // Nothing has been drawn yet, so there is no image to save, and the call must report that
    // instead of writing an empty file.
    EXPECT_FALSE(renderer->SaveScreenshot(file.string(), error));
    EXPECT_NE(error.find("no frame"), std::string::npos) << error;
    TestScene s;
    s.AddCamera({0, 0, -3}, {}, CameraClear::Color, {0, 0, 1, 1});
    // The drawer stays installed in the renderer and runs as part of the frame, so it has to be
    // set before Draw. It reaches the renderer through the fixture.
    renderer->SetOverlayDrawer([&] { renderer->Painter().DrawQuad(0, 0, 10, 10, nullptr, Color::White()); });
    Draw(s);
    ASSERT_TRUE(renderer->SaveScreenshot(file.string(), error)) << error;
    Image shot;
    // The picture is read back from the file, so encoding and row order are tested along with the
    // drawing.
    ASSERT_TRUE(DecodeImageFile(file, shot, error)) << error;
    std::filesystem::remove(file);
    EXPECT_EQ(shot.width, kTestWidth);
    EXPECT_EQ(shot.height, kTestHeight);
    // A white 10 by 10 square covers this pixel, while the opposite corner keeps the blue
    // background. An image stored upside down would fail here.
    EXPECT_EQ(At(shot, 2, 2).Sum(), 255 * 3);                     // the interface, top left
    EXPECT_EQ(At(shot, kTestWidth - 2, kTestHeight - 2).b, 255);  // the scene
    EXPECT_FALSE(renderer->SaveScreenshot("/nonexistent-dir/x.png", error));
    // The whole text is compared, so the reason given by the system must follow the renderer's own
    // words.
    EXPECT_EQ(error, "cannot create the file: No such file or directory");
}

// Runs each test of the suite twice, once per API, with names that end in Gl33 or Gles30.
INSTANTIATE_TEST_SUITE_P(Apis, RenderTest, ::testing::Values(GraphicsApi::OpenGl33, GraphicsApi::OpenGles30),
                         ApiTestName);
// EffectsTest is a suite of its own to gtest, and deriving from RenderTest does not pass on the
// parameters, so it needs its own line.
INSTANTIATE_TEST_SUITE_P(Apis, EffectsTest, ::testing::Values(GraphicsApi::OpenGl33, GraphicsApi::OpenGles30),
                         ApiTestName);

}  // namespace
}  // namespace nc::test
