// Baked lighting data: lightmap coordinates, what the bake's input hash counts, the record file,
// and applying a bake to a scene (or refusing a stale one).
#include "CoreFixtures.h"

#include "engine/core/SceneLoader.h"
#include "engine/image/Image.h"
#include "engine/render/Lightmaps.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace nc::test {
namespace {

// A floor and a wall that are static, one baked lamp, one realtime torch and a loose crate.
Json RoomScene() {
    // The tests edit these objects by index: 0 Settings, 1 Floor, 2 Wall, 3 Lamp, 4 Torch, 5
    // Crate. Add new ones at the end, or the edits land on the wrong object. Torch has no "bake"
    // and Crate no "lightmapStatic", so both rely on the defaults being realtime and not static.
    return Json::parse(R"({"name": "room", "objects": [
        {"name": "Settings", "components": [{"type": "RenderSettings", "lightmaps": "lightmaps/room.json",
                                             "lightmapTexelsPerMetre": 8}]},
        {"name": "Floor", "position": [0, -0.05, 0], "scale": [4, 0.1, 4], "components": [
            {"type": "MeshRenderer", "mesh": "box", "lightmapStatic": true,
             "materials": [{"shader": "lit", "_Color": [0.8, 0.7, 0.5]}]}]},
        {"name": "Wall", "position": [0, 1, 2], "scale": [4, 2, 0.2], "components": [
            {"type": "MeshRenderer", "mesh": "box", "lightmapStatic": true, "materials": [{"shader": "lit"}]}]},
        {"name": "Lamp", "position": [0, 1.5, 0], "components": [
            {"type": "Light", "bake": "baked", "intensity": 2, "range": 6}]},
        {"name": "Torch", "position": [1, 1, 0], "components": [{"type": "Light", "intensity": 1}]},
        {"name": "Crate", "position": [1, 0.5, 1], "components": [
            {"type": "MeshRenderer", "mesh": "box", "materials": [{"shader": "lit"}]}]}]})");
}

// Gives a test its own content folder, named after the test so that two tests never share a record
// file, and an engine to instantiate scenes in. Scenes are edited as JSON and then go through the
// real parser and loader, so a hash or a bake is checked on a scene built the way the loader
// builds it.
class LightmapsTest : public ::testing::Test {
protected:
    LightmapsTest()
        : content("lightmaps-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())) {}
    // The text is parsed straight from memory; the path given here is not written to disk. The
    // checks are EXPECT because an ASSERT cannot be used in a function that returns a value. The
    // result is null if instantiation fails.
    std::unique_ptr<Scene> Load(const Json& scene) {
        SceneData data;
        std::string error;
        EXPECT_TRUE(ParseSceneText(content.Root(), "scenes/room.json", scene.dump(), data, error)) << error;
        auto made = InstantiateScene(engine.Context(), data, error);
        EXPECT_TRUE(made) << error;
        if (made) made->EndLoad();
        return made;
    }
    // The temporary scene lives until the hash string has been made and is destroyed afterwards,
    // so two calls always compare two separately built scenes.
    std::string HashOf(const Json& scene) { return LightmapInputHash(*Load(scene)); }
    ContentDir content;
    Engine engine{NC_TEST_TMP};
};

// One edit to the room: the text shown on failure, the edit itself, and whether the hash must
// differ from that of the untouched room.
struct HashCase {
    const char* change;
    std::function<void(Json&)> apply;
    bool stale;
};

TEST_F(LightmapsTest, OnlyStaticRenderersAndBakedLightsMakeABakeStale) {
    const std::string original = HashOf(RoomScene());
    // Two separate loads are compared, so anything that varies between them, such as an object's
    // address, must stay out of the hash.
    EXPECT_EQ(HashOf(RoomScene()), original);  // the same level hashes the same every time
    const HashCase cases[] = {
        {"a crate is added",
         [](Json& s) {
             // Appended last, so the other indexes stay valid. The extra braces make "components"
             // an array holding one object.
             s["objects"].push_back(
                 {{"name", "Crate2"}, {"components", {{{"type", "MeshRenderer"}, {"mesh", "box"}}}}});
         },
         false},
        {"the crate moves",
         [](Json& s) {
             // Same kind of edit as moving the floor below, but the crate is not lightmapStatic
             // and so plays no part in the bake.
             s["objects"][5]["position"] = {3, 0.5, 1};
         },
         false},
        {"the torch brightens", [](Json& s) { s["objects"][4]["components"][0]["intensity"] = 5; }, false},
        {"the floor moves",
         [](Json& s) {
             // A shift of one centimetre, from -0.05 to -0.04, is already enough to make the bake
             // stale.
             s["objects"][1]["position"] = {0, -0.04, 0};
         },
         true},
        {"the floor changes colour",
         [](Json& s) {
             // Blue goes from 0.5 to 0.6: a static surface's colour counts as well as its shape
             // and place.
             s["objects"][1]["components"][0]["materials"][0]["_Color"] = {0.8, 0.7, 0.6};
         },
         true},
        {"the floor is no longer static",
         [](Json& s) { s["objects"][1]["components"][0]["lightmapStatic"] = false; }, true},
        {"the lamp dims", [](Json& s) { s["objects"][3]["components"][0]["intensity"] = 1.5; }, true},
        {"the torch is baked", [](Json& s) { s["objects"][4]["components"][0]["bake"] = "mixed"; }, true},
        {"the ambient light changes",
         [](Json& s) {
             s["objects"][0]["components"][0]["ambientLight"] = {0.1, 0.1, 0.1, 1};
         },
         true},
        {"the texel density changes",
         [](Json& s) { s["objects"][0]["components"][0]["lightmapTexelsPerMetre"] = 6; }, true},
    };
    for (const HashCase& c : cases) {
        // A fresh room for each case, so that edits do not add up and a difference can be blamed
        // on one change.
        Json scene = RoomScene();
        c.apply(scene);
        EXPECT_EQ(HashOf(scene) != original, c.stale) << c.change;
    }
}

// Twice the signed area of a triangle in texels, and whether a point lies strictly inside it.
bool StrictlyInside(Vec2 a, Vec2 b, Vec2 c, Vec2 p) {
    // The cross product of two sides. For (0,0), (4,0), (0,4) it gives 4 * 4 - 0 * 0 = 16, twice
    // the area of 8; the sign follows the winding.
    auto edge = [](Vec2 u, Vec2 v, Vec2 q) { return (v.x - u.x) * (q.y - u.y) - (v.y - u.y) * (q.x - u.x); };
    const float area = edge(a, b, c);
    // A triangle squashed to a line or a point covers no texel, and its area would be a divisor of
    // zero or nearly so below.
    if (std::fabs(area) < 1e-6f) return false;
    // Barycentric weights, which sum to 1. Dividing by the signed area makes them positive inside
    // for either winding. In the triangle (0,0), (4,0), (0,4), the point (1,1) gives 8/16, 4/16
    // and 4/16: 0.5, 0.25 and 0.25, so it is inside.
    const float w0 = edge(b, c, p) / area, w1 = edge(c, a, p) / area, w2 = edge(a, b, p) / area;
    // The margin leaves out points on an edge. Neighbouring triangles share edges, and a texel
    // centre on a shared diagonal would otherwise risk being counted for both.
    return w0 > 1e-3f && w1 > 1e-3f && w2 > 1e-3f;
}

TEST(LightmapUnwrap, ChartsFillOneRectangleWithoutOverlapAndAtTheAskedDensity) {
    struct Case {
        const char* mesh;
        Vec3 scale;
    };
    // At 8 texels a metre the first box has sides 0.1 * 8 = 0.8 texels high, less than one texel,
    // and the second has faces of 20 by 22.4, not a whole number. The sphere and the cylinder add
    // curved surfaces.
    for (const Case& c : {Case{"box", {4.0f, 0.1f, 4.0f}}, Case{"box", {2.5f, 2.8f, 2.5f}},
                          Case{"sphere", {1, 1, 1}}, Case{"cylinder", {0.3f, 0.5f, 0.3f}}}) {
        const std::shared_ptr<Mesh> mesh = Mesh::Primitive(c.mesh);
        const LightmapUnwrap unwrap = UnwrapForLightmap(*mesh, c.scale, 8.0f);
        const LightmapUnwrap again = UnwrapForLightmap(*mesh, c.scale, 8.0f);
        ASSERT_TRUE(unwrap.mesh) << c.mesh;
        ASSERT_GT(unwrap.width, 0);
        ASSERT_GT(unwrap.height, 0);
        // Triangles must be neither lost nor added. The vertex count is not compared with the
        // source mesh, since a vertex on a seam may need one copy per chart.
        EXPECT_EQ(unwrap.mesh->Indices().size(), mesh->Indices().size()) << c.mesh;
        // Has to stop the test on a mismatch, because the loop indexes both meshes with the same
        // i.
        ASSERT_EQ(unwrap.mesh->Vertices().size(), again.mesh->Vertices().size());
        for (std::size_t i = 0; i < unwrap.mesh->Vertices().size(); ++i) {
            const Vec2 uv = unwrap.mesh->Vertices()[i].uv2;
            EXPECT_TRUE(uv == again.mesh->Vertices()[i].uv2)
                << c.mesh << ": the same inputs give other coordinates";
            EXPECT_TRUE(uv.x >= 0.0f && uv.x <= 1.0f && uv.y >= 0.0f && uv.y <= 1.0f) << c.mesh;
        }
        // No texel centre lies inside two triangles: every texel belongs to one place on the mesh.
        const auto& v = unwrap.mesh->Vertices();
        const auto& idx = unwrap.mesh->Indices();
        const Vec2 size{static_cast<float>(unwrap.width), static_cast<float>(unwrap.height)};
        // uv2 runs from 0 to 1 over the whole rectangle, so multiplying by its size gives texels:
        // 0.5 in a width of 40 is texel position 20.
        auto texel = [&](std::uint32_t i) { return Vec2{v[i].uv2.x * size.x, v[i].uv2.y * size.y}; };
        int doubled = 0;
        for (int y = 0; y < unwrap.height; ++y)
            for (int x = 0; x < unwrap.width; ++x) {
                // Tests the texel's centre, hence the added 0.5, against all triangles. The cost
                // is width times height times triangles, so keep the meshes and the density small.
                int covered = 0;
                for (std::size_t t = 0; t + 2 < idx.size(); t += 3)
                    covered += StrictlyInside(texel(idx[t]), texel(idx[t + 1]), texel(idx[t + 2]),
                                              {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
                doubled += covered > 1;
            }
        EXPECT_EQ(doubled, 0) << c.mesh;
    }
    // A 4 m face at 8 texels a metre is 32 texels across, with a gutter each side.
    const LightmapUnwrap floor = UnwrapForLightmap(*Mesh::Primitive("box"), {4.0f, 0.1f, 4.0f}, 8.0f);
    EXPECT_GE(floor.width, 32 + 2 * kLightmapGutter);
    // The box has two 32 by 32 faces and four thin strips. An area of three such squares with
    // gutters leaves room for both faces, the strips and some packing loss, but not for a wasteful
    // layout.
    EXPECT_LE(floor.width * floor.height, 3 * (32 + 2 * kLightmapGutter) * (32 + 2 * kLightmapGutter));
}

TEST(LightmapUnwrap, AModelsMeshKeepsTheMaterialsOfItsFile) {
    std::string error;
    const std::shared_ptr<Mesh> model = Mesh::Decode(NC_SOURCE_DIR "/tests/engine/data/models/rig.glb#0", error);
    ASSERT_TRUE(model) << error;
    // Without materials in the source file the comparisons below would prove nothing, and the [0]
    // would be out of range.
    ASSERT_FALSE(model->FileMaterials().empty());
    const LightmapUnwrap unwrap = UnwrapForLightmap(*model, {1, 1, 1}, 8.0f);
    ASSERT_EQ(unwrap.mesh->FileMaterials().size(), model->FileMaterials().size())
        << "an unwrapped model would draw in plain white";
    EXPECT_TRUE(unwrap.mesh->FileMaterials()[0].baseColor == model->FileMaterials()[0].baseColor);
    // Compares whether there is an image, not its pixels.
    EXPECT_EQ(unwrap.mesh->FileMaterials()[0].baseColorImage.has_value(),
              model->FileMaterials()[0].baseColorImage.has_value());
}

// A record's text and the complete message it must produce, including line and column.
struct BadRecord {
    const char* text;
    const char* error;
};

TEST_F(LightmapsTest, DamagedRecordsSayWhereAndWhat) {
    // Columns count from 1 and point at the offending value: in the second record the 3 is the
    // 53rd character. Changing anything before that value, even a space, moves the expected
    // column.
    const BadRecord cases[] = {
        {R"([])",
         "lightmaps/room.json:1:1: got [] (expected an object with inputHash, texelsPerMetre, atlases, "
         "renderers)"},
        {R"({"inputHash": "1", "texelsPerMetre": 8, "atlases": [3], "renderers": []})",
         "lightmaps/room.json:1:53: [0]: got 3 (expected a string)"},
        {R"({"inputHash": "1", "texelsPerMetre": 8, "atlases": ["a.png"], "renderers": [{"path": "Floor", "index": 1, "scaleOffset": [1, 1, 0, 0]}]})",
         "lightmaps/room.json:1:104: index: no atlas has index 1 (expected the index of one of the 1 "
         "atlases)"},
        {R"({"inputHash": "1", "texelsPerMetre": 8, "atlases": ["a.png"], "renderers": [{"path": "Floor", "index": 0, "scaleOffset": [1, 1]}]})",
         "lightmaps/room.json:1:122: scaleOffset: got [1,1] (expected [x, y, z, w])"},
    };
    for (const BadRecord& c : cases) {
        // Overwrites the same file for each case, while record and error are new, so nothing
        // carries over from the previous one.
        content.Write("lightmaps/room.json", c.text);
        LightmapRecord record;
        std::string error;
        // The first argument is the file to open, the second the name that the message starts
        // with.
        EXPECT_FALSE(record.Read(content.Root() / "lightmaps/room.json", "lightmaps/room.json", error));
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(LightmapsTest, ABakeOfTheSceneAsItIsIsAppliedAndAStaleOneIsNot) {
    std::unique_ptr<Scene> scene = Load(RoomScene());
    Image atlas;
    atlas.width = atlas.height = 4;
    atlas.channels = 3;
    // 4 by 4 texels with 3 channels: 48 bytes, matching the width, height and channels set above.
    atlas.pixels.assign(4 * 4 * 3, 128);
    std::string error;
    // The folder must exist before the PNG is written into it.
    std::filesystem::create_directories(content.Root() / "lightmaps");
    ASSERT_TRUE(WritePng((content.Root() / "lightmaps/room_0.png").string(), atlas, error)) << error;
    LightmapRecord record;
    // Taken from the loaded scene itself, so the record matches it. The moved wall below gives
    // another hash while the file stays the same.
    record.inputHash = LightmapInputHash(*scene);
    record.texelsPerMetre = 8.0f;
    record.atlases = {"lightmaps/room_0.png"};
    // Names the two static objects and refers to the one atlas by index 0. The crate gets no
    // entry.
    record.renderers = {{"Floor", 0, {0.5f, 0.25f, 0.0f, 0.5f}}, {"Wall", 0, {0.5f, 0.5f, 0.5f, 0.0f}}};
    content.Write("lightmaps/room.json", record.Write());
    LightmapRecord readBack;
    ASSERT_TRUE(readBack.Read(content.Root() / "lightmaps/room.json", "room", error)) << error;
    EXPECT_EQ(readBack.renderers.size(), 2u);
    EXPECT_EQ(readBack.inputHash, record.inputHash);

    // Stale first: the wall has moved since the bake, so nothing of it may be used.
    Json moved = RoomScene();
    // The wall moves from z 2 to 2.5. The floor is untouched, yet it must not get its lightmap
    // either: a bake is refused as a whole.
    moved["objects"][2]["position"] = {0, 1, 2.5};
    std::unique_ptr<Scene> stale = Load(moved);
    EXPECT_FALSE(ApplyLightmaps(*stale, content.Root()));
    // An index of -1 means that the renderer has no lightmap.
    for (MeshRenderer* r : stale->ComponentsOf<MeshRenderer>()) EXPECT_EQ(r->lightmapIndex, -1);
    EXPECT_TRUE(stale->ComponentsOf<RenderSettings>().front()->lightmapTextures.empty());

    // The crate is compared with this pointer below, so it relies on Primitive handing out one
    // shared box. Lightmap coordinates must therefore go into a separate mesh for the floor;
    // written into the shared one, they would change the crate too.
    const std::shared_ptr<Mesh> box = Mesh::Primitive("box");
    ASSERT_TRUE(ApplyLightmaps(*scene, content.Root()));
    auto* floor = scene->Find("Floor")->GetComponent<MeshRenderer>();
    auto* crate = scene->Find("Crate")->GetComponent<MeshRenderer>();
    EXPECT_EQ(floor->lightmapIndex, 0);
    EXPECT_TRUE(floor->lightmapScaleOffset == (Vec4{0.5f, 0.25f, 0.0f, 0.5f}));
    EXPECT_NE(floor->mesh, box);  // with lightmap coordinates now
    EXPECT_EQ(crate->lightmapIndex, -1);
    EXPECT_EQ(crate->mesh, box);
    EXPECT_EQ(scene->ComponentsOf<RenderSettings>().front()->lightmapTextures.size(), 1u);
    // The lamp's full intensity of 2 from the scene counts as baked once the bake has been
    // applied.
    EXPECT_FLOAT_EQ(scene->Find("Lamp")->GetComponent<Light>()->BakedIntensity(), 2.0f);
}

}  // namespace
}  // namespace nc::test
