// glTF materials as the renderer takes them: factors, maps with their colour spaces and samplers,
// and the tangents that normal maps are read along, from the file or made from the texture layout.
#include "../VecExpect.h"

#include "engine/core/Json.h"
#include "engine/geometry/Mesh.h"
#include "engine/render/Material.h"
#include "engine/render/RenderMesh.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace nc::test {
namespace {

const std::filesystem::path kModels = std::filesystem::path(NC_SOURCE_DIR) / "tests/engine/data/models";

std::shared_ptr<Texture2D> TextureOf(const Material& material, const char* property) {
    return std::dynamic_pointer_cast<Texture2D>(material.GetTexture(property));
}

// The bitangent a normal map's +y is read along.
Vec3 Bitangent(const MeshVertex& v) {
    return Cross(v.normal, {v.tangent.x, v.tangent.y, v.tangent.z}) * v.tangent.w;
}

// A 1 m quad facing -Z (as the engine's quad primitive), its corners laid on the texture four ways:
// the tangent runs along +u and the bitangent along +v whichever way the picture is turned.
TEST(ModelTangentTest, GeneratedTangentsFollowTheTextureLayout) {
    const struct {
        const char* layout;
        Vec2 uvOfRight, uvOfUp;  // how far u and v move going 1 m along +X and along +Y
        Vec3 tangent, bitangent;
    } cases[] = {
        {"as drawn", {1, 0}, {0, 1}, {1, 0, 0}, {0, 1, 0}},
        {"mirrored left to right", {-1, 0}, {0, 1}, {-1, 0, 0}, {0, 1, 0}},
        {"upside down", {1, 0}, {0, -1}, {1, 0, 0}, {0, -1, 0}},
        {"a quarter turn", {0, -1}, {1, 0}, {0, 1, 0}, {-1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        std::vector<MeshVertex> vertices;
        for (Vec2 corner : {Vec2{-0.5f, -0.5f}, Vec2{0.5f, -0.5f}, Vec2{0.5f, 0.5f}, Vec2{-0.5f, 0.5f}}) {
            MeshVertex v;
            v.position = {corner.x, corner.y, 0.0f};
            v.normal = {0, 0, -1};
            v.uv = Vec2{0.5f, 0.5f} + c.uvOfRight * corner.x + c.uvOfUp * corner.y;
            vertices.push_back(v);
        }
        GenerateTangents(vertices, {0, 2, 1, 0, 3, 2});
        for (const MeshVertex& v : vertices) {
            ExpectNear({v.tangent.x, v.tangent.y, v.tangent.z}, c.tangent);
            ExpectNear(Bitangent(v), c.bitangent);
        }
    }
}

// The relief tile's two meshes: Plain's tangents are made on import, Tangents' come from the file
// (glTF's right-handed space, seen through the mirror in X). Both read the map the same way: +u
// runs along the engine's -X, and +y of the map up the picture (+Y).
TEST(ModelTangentTest, FileTangentsAndMadeOnesAgree) {
    for (const char* mesh : {"relief.gltf#0", "relief.gltf#1"}) {
        SCOPED_TRACE(mesh);
        std::string error;
        auto tile = Mesh::Decode(kModels / mesh, error);
        ASSERT_TRUE(tile) << error;
        for (const MeshVertex& v : tile->Vertices()) {
            ExpectNear({v.tangent.x, v.tangent.y, v.tangent.z}, {-1, 0, 0});
            ExpectNear(Bitangent(v), {0, 1, 0});
        }
    }
}

// Every map of a metallic-roughness material with its factor; colour maps are sRGB, data maps are
// linear, and one picture read the same way by two maps is one texture.
TEST(ModelMaterialTest, EveryMapArrivesWithItsFactorAndColourSpace) {
    std::string error;
    auto tile = Mesh::Decode(kModels / "relief.gltf#0", error);
    ASSERT_TRUE(tile) << error;
    ASSERT_EQ(FileMaterials(*tile).size(), 1u);
    const Material& m = *FileMaterials(*tile)[0];
    EXPECT_EQ(m.Shader().name, "pbr");
    EXPECT_FLOAT_EQ(m.GetFloat("_Metallic"), 0.25f);
    EXPECT_FLOAT_EQ(m.GetFloat("_Roughness"), 0.75f);
    EXPECT_FLOAT_EQ(m.GetFloat("_BumpScale"), 0.8f);
    EXPECT_FLOAT_EQ(m.GetFloat("_OcclusionStrength"), 0.5f);
    EXPECT_EQ(m.GetColor("_EmissionColor"), Color(0.2f, 0.1f, 0.0f, 1.0f));
    EXPECT_EQ(m.GetColor("_Color"), Color::White());
    const struct {
        const char* property;
        bool srgb;
        int size;
    } maps[] = {
        {"_MainTex", true, 4},        {"_EmissionMap", true, 4},        {"_BumpMap", false, 64},
        {"_OcclusionMap", false, 64}, {"_MetallicGlossMap", false, 64},
    };
    for (const auto& map : maps) {
        SCOPED_TRACE(map.property);
        const auto texture = TextureOf(m, map.property);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->Srgb(), map.srgb);
        EXPECT_EQ(texture->Width(), map.size);
        EXPECT_TRUE(texture->Repeat());
        EXPECT_TRUE(texture->FilterLinear());
    }
    EXPECT_EQ(TextureOf(m, "_MainTex"), TextureOf(m, "_EmissionMap"));
    EXPECT_EQ(TextureOf(m, "_OcclusionMap"), TextureOf(m, "_MetallicGlossMap"));
}

// A picture the model names that cannot be read stands in as magenta (and is logged); the model
// still loads with its other pictures.
TEST(ModelMaterialTest, APictureThatCannotBeReadIsDrawnInMagenta) {
    const struct {
        const char* what;
        std::function<void(Json&)> damage;
    } cases[] = {
        {"missing file", [](Json& d) { d["images"][1]["uri"] = "gone.png"; }},
        {"buffer view past its buffer",
         [](Json& d) {
             d["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", 16}, {"byteLength", 1 << 30}});
             d["images"][1] = {{"bufferView", d["bufferViews"].size() - 1}, {"mimeType", "image/png"}};
         }},
    };
    const std::filesystem::path dir = std::filesystem::path(NC_TEST_TMP) / "model-bad-picture";
    std::filesystem::create_directories(dir);
    for (const char* file : {"relief.bin", "relief-color.png", "relief-orm.png"})
        std::filesystem::copy_file(kModels / file, dir / file,
                                   std::filesystem::copy_options::overwrite_existing);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ifstream in(kModels / "relief.gltf");
        Json doc = Json::parse(in);
        c.damage(doc);
        std::ofstream(dir / "relief.gltf") << doc.dump();
        std::string error;
        auto tile = Mesh::Decode(dir / "relief.gltf#0", error);
        ASSERT_TRUE(tile) << error;
        const Material& material = *FileMaterials(*tile)[0];
        ASSERT_NE(TextureOf(material, "_BumpMap"), nullptr);
        EXPECT_EQ(TextureOf(material, "_BumpMap")->Width(), 1);
        EXPECT_EQ(TextureOf(material, "_MainTex")->Width(), 4);
    }
}

}  // namespace
}  // namespace nc::test
