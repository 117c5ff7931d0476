// The lit shader with lightmaps: where the quality draws them, baked lights give way to the bake and
// realtime ones (and a mixed light's flash) still light the surface; elsewhere the lights run as before.
#include "RenderFixture.h"

#include "engine/render/Lightmaps.h"
#include "engine/render/Texture.h"

namespace nc::test {
namespace {

class LightmapRenderTest : public RenderTest {};

// A lightmap of one colour: irradiance 0.25 everywhere.
std::shared_ptr<Texture2D> QuarterLitLightmap() {
    Image image;
    image.width = image.height = 2;
    image.channels = 3;
    image.pixels.assign(2 * 2 * 3, static_cast<std::uint8_t>(Encoded(0.25f / kLightmapRange)));
    return std::make_shared<Texture2D>(std::move(image), true, false);
}

TEST_P(LightmapRenderTest, BakedLightsGiveWayToTheBakeOnlyWhereTheQualityDrawsIt) {
    struct Case {
        const char* name;
        int quality;
        LightBake bake;
        float intensity;  // at run time; the bake holds 2
        int minimum, maximum;
    };
    const int baked = Encoded(0.25f);
    const Case cases[] = {
        {"low: the bake alone", 0, LightBake::Baked, 2.0f, baked - 3, baked + 3},
        {"low: a baked light that flares is still the bake", 0, LightBake::Baked, 20.0f, baked - 3,
         baked + 3},
        {"low: a mixed light at its bake", 0, LightBake::Mixed, 2.0f, baked - 3, baked + 3},
        {"low: a mixed light's flash adds to the bake", 0, LightBake::Mixed, 6.0f, baked + 40, 255},
        {"low: a realtime light adds to the bake", 0, LightBake::Realtime, 2.0f, baked + 40, 255},
        {"ultra: the light as before, no bake", 3, LightBake::Baked, 2.0f, 200, 255},
    };
    for (const Case& c : cases) {
        quality.SetLevel(c.quality);
        TestScene s;
        s.Settings()->lightmapTextures = {QuarterLitLightmap()};
        s.AddCamera({0, 0, -3});
        MeshRenderer* box = s.AddMesh("box", {0, 0, 0}, MakeMaterial("lit", Color::White()));
        box->mesh = UnwrapForLightmap(*box->mesh, Vec3::One(), 8.0f).mesh;
        box->lightmapIndex = 0;
        Light* light = s.AddLight(LightType::Point, {0, 0, -1.5f}, {}, Color::White(), 2.0f);
        light->bake = c.bake;
        light->SetBakedIntensity(2.0f);
        light->intensity = c.intensity;
        const Rgb px = Center(s);
        EXPECT_GE(px.g, c.minimum) << c.name;
        EXPECT_LE(px.g, c.maximum) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Apis, LightmapRenderTest,
                         ::testing::Values(GraphicsApi::OpenGl33, GraphicsApi::OpenGles30), ApiTestName);

}  // namespace
}  // namespace nc::test
