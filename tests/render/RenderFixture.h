// A renderer on a small offscreen surface, run once per graphics API, and a scene built in code.
#pragma once

#include "engine/core/Engine.h"

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace nc::test {

// Channels are kept as int, so sums and differences in the tests cannot wrap as bytes would.
struct Rgb {
    int r = 0, g = 0, b = 0;
    int Sum() const { return r + g + b; }
};

// The 8-bit value a linear intensity shows as on screen.
inline int Encoded(float linear) {
    // Light brighter than 1 shows as full white, so sums above 1 give 255.
    linear = std::clamp(linear, 0.0f, 1.0f);
    // The sRGB curve: a straight line close to black and a power above it. For example 0.5 becomes
    // 0.735, which shows as 188, and 0.25 shows as 137.
    const float s = linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
    return static_cast<int>(std::lround(s * 255.0f));
}

// Reads three bytes, so the image needs at least three channels per pixel; a fourth is ignored.
// The position is passed on as given.
inline Rgb At(const Image& image, int x, int y) {
    const std::uint8_t* p = image.Pixel(x, y);
    return {p[0], p[1], p[2]};
}

inline std::shared_ptr<Material> MakeMaterial(const char* shader, Color color) {
    auto m = std::make_shared<Material>(shader);
    m->SetColor("_Color", color);
    return m;
}

// A scene with helpers to place a camera, meshes and lights.
struct TestScene {
    // Must stay above the scene, which is built from the engine's context and has to be destroyed
    // before it.
    Engine engine{NC_TEST_TMP};
    Scene scene{engine.Context(), "render-test", 0};

    Camera* AddCamera(Vec3 position, Vec3 euler = {}, CameraClear clear = CameraClear::Color,
                      Color background = Color::Black()) {
        // The counter is shared by the camera, mesh and light helpers, so names stay distinct:
        // "Camera1", then "box2".
        SceneObject* o = scene.CreateObject("Camera" + std::to_string(++count_));
        o->GetTransform().SetPosition(position);
        o->GetTransform().SetEulerAngles(euler);
        Camera* c = o->AddComponent<Camera>();
        c->clearFlags = clear;
        c->backgroundColor = background;
        return c;
    }
    MeshRenderer* AddMesh(const char* primitive, Vec3 position, std::shared_ptr<Material> material,
                          Vec3 scale = Vec3::One(), Vec3 euler = {}) {
        SceneObject* o = scene.CreateObject(std::string(primitive) + std::to_string(++count_));
        o->GetTransform().SetPosition(position);
        o->GetTransform().SetEulerAngles(euler);
        o->GetTransform().SetLocalScale(scale);
        MeshRenderer* r = o->AddComponent<MeshRenderer>();
        r->mesh = Mesh::Primitive(primitive);
        r->materials = {std::move(material)};
        return r;
    }
    Light* AddLight(LightType type, Vec3 position, Vec3 euler, Color color, float intensity,
                    float range = 10.0f) {
        SceneObject* o = scene.CreateObject("Light" + std::to_string(++count_));
        o->GetTransform().SetPosition(position);
        o->GetTransform().SetEulerAngles(euler);
        Light* l = o->AddComponent<Light>();
        l->lightType = type;
        l->color = color;
        l->intensity = intensity;
        l->range = range;
        return l;
    }
    RenderSettings* Settings(Color ambient = Color::Black()) {
        // The settings object is made on the first call and reused later. Calling again without an
        // argument sets the ambient light back to black.
        if (!settings_) settings_ = scene.CreateObject("Settings")->AddComponent<RenderSettings>();
        settings_->ambientLight = ambient;
        return settings_;
    }

private:
    int count_ = 0;
    RenderSettings* settings_ = nullptr;
};

inline constexpr int kTestWidth = 64;
inline constexpr int kTestHeight = 48;

class RenderTest : public ::testing::TestWithParam<GraphicsApi> {
protected:
    void SetUp() override {
        RenderConfig config;
        config.offscreen = true;
        config.gles = GetParam() == GraphicsApi::OpenGles30;
        config.width = kTestWidth;
        config.height = kTestHeight;
        config.vsync = false;
        std::string error;
        // Loaded before the renderer is created, because creation takes these settings.
        quality.LoadOrKeepBuiltIn(std::filesystem::path(NC_CONTENT_DIR) / "quality.json");
        renderer = Renderer::Create(config, quality, error);
        // No context is a failure, never a skip: CI has the same Mesa as this machine.
        ASSERT_TRUE(renderer) << "cannot create the " << GraphicsApiName(GetParam())
                              << " renderer: " << error;
    }
    void TearDown() override { renderer.reset(); }

    Image Draw(TestScene& s) {
        // Done before the frame, and again for each scene, because every TestScene has its own
        // engine and context.
        s.engine.Context().Provide<Renderer>(renderer.get());  // cameras drawn from hooks find it
        renderer->RenderFrame(&s.scene);
        Image image;
        // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and this
        // method returns an image.
        EXPECT_TRUE(renderer->ReadScreen(image));
        return image;
    }
    // Draws a whole new frame per call; use Draw once to compare several pixels of one frame.
    Rgb Center(TestScene& s) { return At(Draw(s), kTestWidth / 2, kTestHeight / 2); }

    // Declared before the renderer so that it outlives it: level changes made here between frames
    // reach the renderer.
    QualitySettings quality;
    std::unique_ptr<Renderer> renderer;
};

// gtest appends this to test names and accepts letters, digits and underscores, so no dots in the
// versions.
inline std::string ApiTestName(const ::testing::TestParamInfo<GraphicsApi>& info) {
    return info.param == GraphicsApi::OpenGles30 ? "Gles30" : "Gl33";
}

}  // namespace nc::test
