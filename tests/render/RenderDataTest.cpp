// Renderer data without a GPU: primitives, glTF import, materials, presets, camera matrices, light choice.
#include "RenderFixture.h"
#include "../VecExpect.h"

#include "engine/geometry/GltfLoader.h"
#include "engine/render/RenderMesh.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Texture.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace nc::test {
namespace {

// Every triangle runs clockwise seen from the side its normals point to.
int BackwardTriangles(const Mesh& mesh) {
    // A triangle counts as wrong when the cross product of its edges points the same way as its
    // normals. For corners (0,0,0), (-1,0,0), (0,1,0) with normals along +Z the cross product is
    // (0,0,-1), the summed normal (0,0,3) and the dot product -3, so it passes.
    int wrong = 0;
    const auto& v = mesh.Vertices();
    const auto& idx = mesh.Indices();
    // Reads three indices per step without a bounds check, so the index count must be a multiple
    // of three.
    for (std::size_t i = 0; i < idx.size(); i += 3) {
        const MeshVertex &a = v[idx[i]], &b = v[idx[i + 1]], &c = v[idx[i + 2]];
        // The sum stands for the side the triangle faces. It need not be normalized, because just
        // the sign of the dot product matters.
        const Vec3 n = a.normal + b.normal + c.normal;
        // The small threshold lets triangles without area pass: their cross product is zero, so
        // they have no direction to judge.
        if (Dot(Cross(b.position - a.position, c.position - a.position), n) > 1e-6f) ++wrong;
    }
    return wrong;
}

TEST(RenderMeshTest, PrimitivesHaveTheirSizeAndFaceOutward) {
    struct Case {
        const char* name;
        Vec3 min, max;
    };
    // The expected local bounds also fix the pivots: each shape is centred on its origin, the
    // plane is flat in XZ and the quad flat in XY.
    const Case cases[] = {
        {"box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"plane", {-5, 0, -5}, {5, 0, 5}},
        {"quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
        {"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
    };
    // A primitive added to the mesh code without a case here fails this count, so the table has to
    // grow with it.
    EXPECT_EQ(Mesh::PrimitiveNames().size(), std::size(cases));
    for (const Case& c : cases) {
        auto mesh = Mesh::Primitive(c.name);
        ASSERT_TRUE(mesh) << c.name;
        // Compares pointers, not contents: asking twice for a name must give the same mesh object.
        EXPECT_EQ(mesh, Mesh::Primitive(c.name)) << "primitives are shared";
        ExpectNear(mesh->LocalBounds().min, c.min, 1e-3f);
        ExpectNear(mesh->LocalBounds().max, c.max, 1e-3f);
        EXPECT_EQ(BackwardTriangles(*mesh), 0) << c.name;
        EXPECT_GT(mesh->Indices().size(), 0u);
    }
    EXPECT_EQ(Mesh::Primitive("teapot"), nullptr);
    // Fixes which way the flat shapes face, which their bounds cannot show: the quad towards -Z,
    // the plane up.
    ExpectNear(Mesh::Primitive("quad")->Vertices()[0].normal, {0, 0, -1});
    ExpectNear(Mesh::Primitive("plane")->Vertices()[0].normal, {0, 1, 0});
}

TEST(RenderMeshTest, CodeMadeGeometryDropsIndicesPastTheVertices) {
    // Index 7 is past the three vertices, so the whole second triangle 0, 1, 7 goes, not just the
    // bad index; dropping one index would shift the grouping of those after it. Three indices are
    // left, and the submesh count has to follow.
    Mesh mesh({{{0, 0, 0}, {}, {}}, {{1, 0, 0}, {}, {}}, {{0, 1, 0}, {}, {}}}, {0, 1, 2, 0, 1, 7});
    EXPECT_EQ(mesh.Indices().size(), 3u);
    EXPECT_EQ(mesh.SubMeshes().at(0).indexCount, 3u);
    ExpectNear(mesh.LocalBounds().max, {1, 1, 0});
    const Bounds moved =
        mesh.LocalBounds().Transformed(Mat4::TRS({10, 0, 0}, Quat::Euler(0, 90, 0), {2, 2, 2}));
    // The local centre (0.5, 0.5, 0) scales to (1, 1, 0), turns by 90 degrees about Y to (0, 1,
    // -1) and moves by 10 along X. This fixes the order scale, rotate, translate, and that a
    // positive yaw takes +X to -Z.
    ExpectNear(moved.Center(), {10, 1, -1});
}

// Gives each test a scratch folder with a models subfolder and writes a minimal glTF file there.
// The buffer's address is the one thing a test varies, so the same valid model can point inside or
// outside the model folder.
class GltfTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time from writing into, or
        // deleting, each other's folder.
        dir_ = std::filesystem::temp_directory_path() / ("nc-gltf-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "models");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // One triangle, counter-clockwise seen from +Z as glTF has it, with the buffer at `uri`.
    std::filesystem::path Write(const std::string& uri) {
        // Nine floats of positions, nine of normals and six of texture coordinates: 24 floats, 96
        // bytes. The buffer views below cut them at bytes 36 and 72, so a change here needs new
        // offsets, lengths and accessor counts there.
        const float data[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
        // The stream is a temporary, so it is flushed and closed at the end of the statement,
        // before a test decodes the model.
        std::ofstream(dir_ / "models" / "tri.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(data), sizeof data);
        // The same bytes one level above the model folder. Because this file exists and is well
        // formed, a refusal of "../outside.bin" can't be mistaken for a missing or broken buffer.
        std::ofstream(dir_ / "outside.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(data), sizeof data);
        // In these nested braces a list of pairs that start with a string becomes an object, and
        // one more pair of braces around it makes an array; dropping a level silently changes the
        // document's shape. The primitive has no indices, so its three vertices in order form the
        // triangle.
        const Json doc = {
            {"asset", {{"version", "2.0"}}},
            {"scene", 0},
            {"scenes", {{{"nodes", {0}}}}},
            {"nodes", {{{"mesh", 0}, {"translation", {0, 0, 2}}}}},
            {"meshes",
             {{{"primitives",
                {{{"attributes", {{"POSITION", 0}, {"NORMAL", 1}, {"TEXCOORD_0", 2}}}, {"material", 0}}}}}}},
            {"materials",
             {{{"pbrMetallicRoughness", {{"baseColorFactor", {1, 0.5, 0.25, 1}}}},
               {"emissiveFactor", {0, 1, 0}}}}},
            {"buffers", {{{"uri", uri}, {"byteLength", sizeof data}}}},
            {"bufferViews",
             {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}},
              {{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 36}},
              {{"buffer", 0}, {"byteOffset", 72}, {"byteLength", 24}}}},
            {"accessors",
             {{{"bufferView", 0},
               {"componentType", 5126},
               {"count", 3},
               {"type", "VEC3"},
               {"min", {0, 0, 0}},
               {"max", {1, 1, 0}}},
              {{"bufferView", 1}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}},
              {{"bufferView", 2}, {"componentType", 5126}, {"count", 3}, {"type", "VEC2"}}}},
        };
        const auto file = dir_ / "models" / "tri.gltf";
        std::ofstream(file) << doc.dump();
        return file;
    }
    std::filesystem::path dir_;
};

TEST_F(GltfTest, ImportsIntoTheLeftHandedWorldWithItsMaterial) {
    std::string error;
    // The buffer address is relative to the folder of the glTF file, so "tri.bin" is found in
    // models.
    auto mesh = Mesh::Decode(Write("tri.bin"), error);
    ASSERT_TRUE(mesh) << error;
    ASSERT_EQ(mesh->Vertices().size(), 3u);
    ExpectNear(mesh->Vertices()[1].position, {-1, 0, 2});  // X mirrored, node translation applied
    ExpectNear(mesh->Vertices()[0].normal, {0, 0, 1});     // its front still faces +Z
    EXPECT_NEAR(mesh->Vertices()[2].uv.y, 0.0f, 1e-6f);    // V flipped: glTF counts from the top
    EXPECT_EQ(BackwardTriangles(*mesh), 0);
    const auto& materials = FileMaterials(*mesh);
    ASSERT_EQ(materials.size(), 1u);
    EXPECT_EQ(materials[0]->GetColor("_Color"), Color(1, 0.5f, 0.25f, 1));
    // The file gives the emissive factor as three numbers; the colour's alpha is filled in as 1.
    EXPECT_EQ(materials[0]->GetColor("_EmissionColor"), Color(0, 1, 0, 1));
    // Compares addresses: a second call must return the same list, not an equal copy.
    EXPECT_EQ(&FileMaterials(*mesh), &materials) << "every renderer of the mesh shares them";
}

TEST_F(GltfTest, FilesOutsideTheModelFolderAreRefused) {
    std::string error;
    EXPECT_FALSE(Mesh::Decode(Write("../outside.bin"), error));
    EXPECT_NE(error.find("outside"), std::string::npos) << error;
    // Cleared so that text left from the first refusal can't satisfy the next check.
    error.clear();
    EXPECT_FALSE(Mesh::Decode(dir_ / "models" / "missing.gltf", error));
    EXPECT_NE(error.find("missing.gltf"), std::string::npos) << error;
}

TEST(RenderMaterialTest, PropertiesFollowTheShaderAndDefaults) {
    Material lit("lit");
    EXPECT_TRUE(lit.HasProperty("_Color"));
    EXPECT_TRUE(lit.HasProperty("_EmissionColor"));
    EXPECT_FALSE(lit.HasProperty("_ReflectionTex"));
    Material mirror("mirror");
    EXPECT_TRUE(mirror.HasProperty("_ReflectionTex"));
    EXPECT_TRUE(mirror.HasProperty("_ProjMatrix"));
    // Properties nobody has set still read as usable defaults: white for the colour here, and null
    // for the texture further down.
    EXPECT_EQ(lit.GetColor("_Color"), Color::White());
    EXPECT_EQ(lit.GetVector("_MainTex_ST"), Vec4(1, 1, 0, 0));
    Mat4 m = Mat4::Translation({1, 2, 3});
    lit.SetMatrix("_ProjMatrix", m);  // a property the shader lacks is still kept
    EXPECT_EQ(lit.GetMatrix("_ProjMatrix"), m);
    lit.SetFloat("_Glossiness", 0.9f);
    EXPECT_FLOAT_EQ(lit.GetFloat("_Glossiness"), 0.9f);
    EXPECT_EQ(lit.GetTexture("_MainTex"), nullptr);
    std::string error;
    EXPECT_FALSE(Material::Create("glass", error));
    // The message for an unknown shader has to mention one that exists, which helps whoever
    // mistyped the name.
    EXPECT_NE(error.find("lit"), std::string::npos) << error;
}

TEST(RenderMaterialTest, JsonDescriptionsAreCheckedAndSharedWithinOneRead) {
    // Holds what one read has made so far; the context points to it, so it is declared first and
    // outlives the context.
    SharedValues read;
    const ParseContext ctx{NC_CONTENT_DIR, &read};
    std::string error;
    const Json wall = {{"shader", "lit"},
                       {"_Color", {0.8, 0.7, 0.3}},
                       {"_MainTex", "textures/maze_wallpaper.png"},
                       {"_WorldUvScale", 1.5}};
    auto a = Material::FromJson(wall, ctx, error);
    ASSERT_TRUE(a) << error;
    // An equal description in the same read gives the same material object, so a change made
    // through one user of it shows on the others.
    EXPECT_EQ(a, Material::FromJson(wall, ctx, error));
    SharedValues nextRead;
    EXPECT_NE(a, Material::FromJson(wall, ParseContext{NC_CONTENT_DIR, &nextRead}, error))
        << "another read (a later scene, another engine) makes its own";
    EXPECT_NE(a->GetTexture("_MainTex"), nullptr);
    EXPECT_FLOAT_EQ(a->GetFloat("_WorldUvScale"), 1.5f);
    // A missing picture is logged and stands in as one pixel: the material is still made.
    auto missing = Material::FromJson({{"_MainTex", "textures/none.png"}}, ctx, error);
    ASSERT_TRUE(missing) << error;
    EXPECT_EQ(missing->GetTexture("_MainTex")->Width(), 1);
    struct Case {
        Json j;
        const char* message;
    };
    // Each entry is wrong in one way, and its message must name the culprit. JSON is stricter than
    // code: a property the shader lacks is refused here, while SetMatrix keeps one. A picture path
    // that climbs out with ".." is an error too, unlike a picture that is merely missing.
    const Case bad[] = {
        {{{"shader", "glass"}}, "no shader 'glass'"},
        {{{"shader", "unlit"}, {"_EmissionColor", {1, 1, 1}}}, "_EmissionColor"},
        {{{"_Color", "red"}}, "_Color"},
        {{{"_MainTex", "../etc/passwd"}}, "_MainTex"},
        {{{"blend", "screen"}}, "blend"},
        {Json::array(), "material object"},
    };
    for (const Case& c : bad) {
        error.clear();
        EXPECT_FALSE(Material::FromJson(c.j, ctx, error)) << c.j.dump();
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(RenderMaterialTest, RendererCopyLeavesTheSharedMaterialAlone) {
    Engine engine(NC_TEST_TMP);
    // Declared after the engine whose context it takes, so it is destroyed first.
    Scene scene(engine.Context(), "materials", 0);
    auto shared = MakeMaterial("lit", Color::White());
    MeshRenderer* a = scene.CreateObject("A")->AddComponent<MeshRenderer>();
    MeshRenderer* b = scene.CreateObject("B")->AddComponent<MeshRenderer>();
    a->materials = b->materials = {shared};
    // GetMaterial gives the renderer a copy of its own and puts it in place of the shared one;
    // that is why the list of A now shows red while B still shows white.
    a->GetMaterial().SetColor("_Color", {1, 0, 0, 1});
    EXPECT_EQ(b->SharedMaterials()[0]->GetColor("_Color"), Color::White());
    EXPECT_EQ(a->SharedMaterials()[0]->GetColor("_Color"), Color(1, 0, 0, 1));
    // Later calls return the same copy. A new one per call would lose earlier changes and add a
    // material each time.
    EXPECT_EQ(&a->GetMaterial(), &a->GetMaterial());
}

// Code that changes the material of a renderer without materials (a flicker on a bare lamp) must not
// reach every other bare renderer, in this engine or another.
TEST(RenderMaterialTest, ARendererWithoutMaterialsDrawsWithADefaultOfItsOwn) {
    Engine engine(NC_TEST_TMP);
    Scene scene(engine.Context(), "materials", 0);
    MeshRenderer* a = scene.CreateObject("A")->AddComponent<MeshRenderer>();
    MeshRenderer* b = scene.CreateObject("B")->AddComponent<MeshRenderer>();
    a->mesh = b->mesh = Mesh::Primitive("box");
    // The materials list is empty, yet one material comes back, so drawing code has something to
    // use.
    ASSERT_EQ(a->SharedMaterials().size(), 1u);
    // The default must stay the same object between calls, or the colour set next would be lost.
    EXPECT_EQ(a->SharedMaterials()[0], a->SharedMaterials()[0]);
    a->SharedMaterials()[0]->SetColor("_Color", {1, 0, 0, 1});
    EXPECT_NE(b->SharedMaterials()[0]->GetColor("_Color"), Color(1, 0, 0, 1));
}

TEST(RenderQualityTest, ContentPresetsComeInOrder) {
    QualitySettings quality;
    std::string error;
    // Loads the content file itself, so renaming or reordering its presets, or switching shadows
    // on in the lowest, breaks this test.
    ASSERT_TRUE(quality.Load(std::filesystem::path(NC_SOURCE_DIR) / "content/quality.json", error)) << error;
    EXPECT_EQ(quality.Names(), (std::vector<std::string>{"low", "medium", "high", "ultra"}));
    // Levels are clamped to the list: with four presets 99 becomes 3, and -4 below becomes 0.
    quality.SetLevel(99);
    EXPECT_EQ(quality.GetLevel(), 3);
    quality.SetLevel(-4);
    EXPECT_EQ(quality.GetLevel(), 0);
    EXPECT_FALSE(quality.Current().shadows);
    quality.SetLevel(2);
    EXPECT_TRUE(quality.Current().shadows);
    // An override on top of the current preset; it lasts until a level is set, as the check after
    // SetLevel(1, false) shows.
    quality.SetPixelLightCount(0);
    EXPECT_EQ(quality.PixelLightCount(), 0);
    // Read after the change to level 2, so the comparisons below see just the effect of the two
    // later level changes.
    const std::uint64_t version = quality.TargetsVersion();
    // With false the cheap settings, such as the light count, change at once, while the version of
    // the render targets stays as it was.
    quality.SetLevel(1, false);
    EXPECT_EQ(quality.TargetsVersion(), version);  // the expensive part waits
    EXPECT_EQ(quality.PixelLightCount(), quality.Current().pixelLightCount);
    quality.SetLevel(3);
    EXPECT_GT(quality.TargetsVersion(), version);
}

TEST(RenderQualityTest, BadPresetFilesNameTheField) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Positions are file:line:column and point at the offending value, not its key: in the msaa
    // case the 3 is the 36th character. The last case has a single preset, so 0 is the one valid
    // default level.
    const Case cases[] = {
        {"{", "syntax error"},
        {R"({"presets": []})", "q.json:1:13: presets: an empty list (expected at least one preset)"},
        {R"({"presets": [{"renderScale": 1}]})",
         "q.json:1:14: [0]: missing key 'name' (expected an object with name)"},
        {R"({"presets": [{"name": "a", "msaa": 3}]})", "q.json:1:36: msaa: got 3 (expected 1, 2, 4 or 8)"},
        {R"({"presets": [{"name": "a", "renderScale": 9}]})",
         "q.json:1:43: renderScale: got 9.0 (expected a number from 0.25 to 2.0)"},
        {R"({"presets": [{"name": "a", "shadowMapSize": 1000}]})", "power of two"},
        {R"({"presets": [{"name": "a", "bloom": 1}]})",
         "q.json:1:37: bloom: unknown key 'bloom' (expected one of name, renderScale,"},
        {R"({"presets": [{"name": "a"}, {"name": "a"}]})",
         "name: name 'a' repeats (expected a name of its own)"},
        {R"({"presets": [{"name": "a"}], "defaultLevel": 1})",
         "q.json:1:46: defaultLevel: got 1 (expected a number from 0 to 0)"},
    };
    for (const Case& c : cases) {
        std::vector<QualityPreset> presets;
        int level = 0;
        std::string error;
        EXPECT_FALSE(QualitySettings::Parse(c.text, "q.json", presets, level, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // Checked apart because some expected messages above, such as "power of two", leave out
        // the file name.
        EXPECT_NE(error.find("q.json"), std::string::npos) << error;
    }
}

TEST(RenderCameraTest, MatricesFollowTheTransformUntilSet) {
    Engine engine(NC_TEST_TMP);
    Scene scene(engine.Context(), "camera", 0);
    SceneObject* o = scene.CreateObject("Camera");
    Camera* camera = o->AddComponent<Camera>();
    camera->aspect = 2.0f;
    camera->fieldOfView = 50.0f;
    camera->nearClipPlane = 0.5f;
    camera->farClipPlane = 80.0f;
    EXPECT_EQ(camera->ProjectionMatrix(), Mat4::Perspective(50.0f, 2.0f, 0.5f, 80.0f));
    camera->orthographic = true;
    camera->orthographicSize = 3.0f;
    // The orthographic size is half the height: 3 up and down, and 3 times the aspect of 2 gives 6
    // to each side.
    EXPECT_EQ(camera->ProjectionMatrix(), Mat4::Orthographic(-6, 6, -3, 3, 0.5f, 80.0f));
    camera->orthographic = false;

    o->GetTransform().SetPosition({1, 2, 3});
    o->GetTransform().SetEulerAngles({0, 90, 0});                                    // looking along +X
    ExpectNear(camera->WorldToCameraMatrix().MultiplyPoint({5, 2, 3}), {0, 0, -4});  // GL looks down -Z
    ExpectNear(camera->WorldToCameraMatrix().MultiplyPoint({1, 2, 2}), {1, 0, 0});   // right stays right
    // The point lies straight ahead, so it lands in the middle of the view; z is its distance of 4
    // in world units, not a depth from 0 to 1.
    ExpectNear(camera->WorldToViewportPoint({5, 2, 3}), {0.5f, 0.5f, 4});
    ExpectNear(camera->ViewportPointToRay({0.5f, 0.5f}).direction, {1, 0, 0});
    ExpectNear(camera->Position(), {1, 2, 3});

    const Mat4 other = Mat4::Translation({0, 0, -10});
    camera->SetWorldToCameraMatrix(other);
    camera->SetProjectionMatrix(Mat4::Identity());
    EXPECT_EQ(camera->WorldToCameraMatrix(), other);
    EXPECT_EQ(camera->ProjectionMatrix(), Mat4::Identity());
    // With a view matrix set by hand the position comes from that matrix, not the transform: the
    // point it moves to the origin is (0, 0, 10).
    ExpectNear(camera->Position(), {0, 0, 10});
    // After the resets both matrices are computed from the object and the camera fields again,
    // which have not changed since.
    camera->ResetWorldToCameraMatrix();
    camera->ResetProjectionMatrix();
    ExpectNear(camera->Position(), {1, 2, 3});
    EXPECT_EQ(camera->ProjectionMatrix(), Mat4::Perspective(50.0f, 2.0f, 0.5f, 80.0f));
}

TEST(RenderLightTest, ObjectsTakeDirectionalThenTheStrongestReachingLights) {
    Engine engine(NC_TEST_TMP);
    Scene scene(engine.Context(), "lights", 0);
    // The mask has one bit per layer: -1 sets every bit and lights all layers, 1 << 3 lights layer
    // 3 alone.
    auto light = [&](LightType type, int mask) {
        Light* l = scene.CreateObject("L")->AddComponent<Light>();
        l->lightType = type;
        l->cullingMask = mask;
        return l;
    };
    Light* sun = light(LightType::Directional, -1);
    Light* near = light(LightType::Point, -1);
    Light* far = light(LightType::Point, -1);
    Light* outOfRange = light(LightType::Point, -1);
    Light* otherLayer = light(LightType::Point, 1 << 3);
    // The order is mixed on purpose, with the sun last and weakest, so the result can't come from
    // list order or strength alone. The slots receive indices into this list: far is 0, near 1,
    // outOfRange 2, otherLayer 3 and sun 4.
    std::vector<SceneLight> lights = {
        {far, {0, 0, 6}, {}, 1.0f, 10.0f, false},         {near, {0, 0, 2}, {}, 1.0f, 10.0f, false},
        {outOfRange, {0, 0, 30}, {}, 9.0f, 10.0f, false}, {otherLayer, {0, 0, 1}, {}, 9.0f, 10.0f, false},
        {sun, {}, {0, -1, 0}, 0.1f, 1.0f, true},
    };
    float slots[kObjectLightSlots];
    const Bounds box{{-1, -1, -1}, {1, 1, 1}};
    // For layer 0 three lights remain: the masked one does not apply, and the one 30 away has a
    // range of 10. Near and far are equally strong, so the shorter distance to the box puts near
    // first.
    EXPECT_EQ(SelectLights(lights, box, 0, false, slots), 3);
    EXPECT_EQ(slots[0], 4.0f);  // the sun
    EXPECT_EQ(slots[1], 1.0f);  // the near one
    EXPECT_EQ(slots[2], 0.0f);
    // Slots past the chosen lights hold -1, since 0 is a valid index.
    EXPECT_EQ(slots[3], -1.0f);
    EXPECT_EQ(SelectLights(lights, box, 3, false, slots), 4);  // layer 3 is lit by the masked light too
}

TEST(RenderLightTest, FrustumKeepsWhatIsInFront) {
    // The projection looks down -Z, so the flip of Z makes +Z the forward direction of this
    // frustum, as in the world.
    const Mat4 vp = Mat4::Perspective(60.0f, 1.0f, 0.3f, 50.0f) * Mat4::Scaling({1, 1, -1});
    const Frustum f = Frustum::FromMatrix(vp);
    EXPECT_TRUE(f.Intersects(Bounds{{-1, -1, 4}, {1, 1, 6}}));
    EXPECT_FALSE(f.Intersects(Bounds{{-1, -1, -6}, {1, 1, -4}}));
    // Starts at 60, past the far plane at 50.
    EXPECT_FALSE(f.Intersects(Bounds{{-1, -1, 60}, {1, 1, 70}}));
    // The centre is behind the camera, but the radius carries the sphere to z = 0.5, past the near
    // plane at 0.3.
    EXPECT_TRUE(f.Intersects({0, 0, -1}, 1.5f));
    // At depth 5 a 60 degree view reaches about 2.9 to each side, far short of x = 40.
    EXPECT_FALSE(f.Intersects({40, 0, 5}, 1.0f));
}

}  // namespace
}  // namespace nc::test
