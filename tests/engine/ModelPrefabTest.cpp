// glTF models as prefabs: their node trees in scenes, overrides and links into them, and the
// messages a damaged model gives.
#include "AnimFixtures.h"
#include "CoreFixtures.h"
#include "../VecExpect.h"

#include "engine/anim/AimConstraint.h"
#include "engine/core/SceneLoader.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderMesh.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <functional>

namespace nc::test {
namespace {

const std::filesystem::path kFixtures = std::filesystem::path(NC_SOURCE_DIR) / "tests/engine/data";

class ModelPrefabTest : public ::testing::Test {
protected:
    ModelPrefabTest() : content("models") {
        std::filesystem::create_directories(content.Root() / "models");
        for (const char* file : {"rig.gltf", "rig.bin", "rig.png", "rig.glb"})
            std::filesystem::copy_file(kFixtures / "models" / file, content.Root() / "models" / file);
        content.Write("outside.bin", std::string(4096, '\0'));
    }
    std::unique_ptr<Scene> Load(const std::string& text, std::string& error) {
        SceneData data;
        if (!ParseSceneText(content.Root(), "scenes/test.json", text, data, error)) return nullptr;
        auto scene = InstantiateScene(engine.Context(), data, error);
        if (scene) scene->EndLoad();
        return scene;
    }
    // The fixture's glTF text with one change, written as models/bad.gltf beside its files.
    void WriteDamaged(const std::function<void(Json&)>& damage) {
        std::ifstream in(kFixtures / "models" / "rig.gltf");
        Json doc = Json::parse(in);
        damage(doc);
        content.Write("models/bad.gltf", doc.dump());
    }
    ContentDir content;
    Engine engine{NC_TEST_TMP};
};

// The model's tree under an instance named Creature, a child overridden by path and a rig linked
// to one of its nodes, from the .gltf with its files beside it and from the .glb alike.
TEST_F(ModelPrefabTest, NodesBecomeObjectsThatScenesOverrideAndLinkTo) {
    for (const std::string model : {"models/rig.gltf", "models/rig.glb"}) {
        SCOPED_TRACE(model);
        std::string error;
        auto scene = Load(R"({"objects": [
            {"prefab": ")" + model +
                              R"(", "name": "Creature", "position": [5, 0, 0], "overrides": {
                "Armature/Hips/Spine/Head:MeshRenderer": {"castShadows": false},
                "Body": {"active": false}}},
            {"name": "Look", "components": [{"type": "AimConstraint",
                "constrainedObject": "#Creature/Armature/Hips/Spine/Head", "aimTarget": "#Look"}]}]})",
                          error);
        ASSERT_TRUE(scene) << error;
        SceneObject* head = scene->Find("Creature/Armature/Hips/Spine/Head");
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(scene->Find("Look")->GetComponent<AimConstraint>()->constrainedObject, head);
        // glTF's right-handed world seen through the mirror in X: the Spine's quarter turn and the
        // Head's offset to the side bring the Head to the same place on the Z axis.
        ExpectNear(head->GetTransform().LocalPosition(), {-0.25f, 0.5f, 0.0f});
        ExpectNear(head->GetTransform().Position(), {5.0f, 2.0f, -0.25f});
        const MeshRenderer* headRenderer = head->GetComponent<MeshRenderer>();
        ASSERT_NE(headRenderer, nullptr);
        EXPECT_FALSE(headRenderer->castShadows);
        ASSERT_NE(headRenderer->mesh, nullptr);
        EXPECT_EQ(headRenderer->mesh->Path(), model + "#0");
        EXPECT_EQ(headRenderer->mesh->Vertices().size(), 24u);
        // The Head's cube, in the Head's own space: 0.3 m wide, resting on its origin.
        ExpectNear(headRenderer->mesh->LocalBounds().min, {-0.15f, 0.0f, -0.15f});
        EXPECT_EQ(headRenderer->mesh->FileMaterials().size(), 1u);
        EXPECT_EQ(scene->Find("Creature/Armature/Hips")->GetComponent<MeshRenderer>(), nullptr);
        SceneObject* body = scene->Find("Creature/Body");
        ASSERT_NE(body, nullptr);
        EXPECT_FALSE(body->ActiveSelf());
        EXPECT_EQ(body->GetComponent<MeshRenderer>()->mesh->Path(), model + "#1");
    }
}

// What the file says of each material reaches the renderer's: textures with their samplers, the
// alpha mode, both sides, emission with its strength, roughness as the highlight's spread.
TEST_F(ModelPrefabTest, MaterialsFollowTheFile) {
    std::string error;
    auto head = Mesh::Decode(content.Root() / "models/rig.glb#0", error);
    auto body = Mesh::Decode(content.Root() / "models/rig.glb#1", error);
    ASSERT_TRUE(head && body) << error;
    const Material& checker = *FileMaterials(*head).at(0);
    const auto texture = std::dynamic_pointer_cast<Texture2D>(checker.GetTexture("_MainTex"));
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->Srgb());
    EXPECT_FALSE(texture->Repeat());
    EXPECT_FALSE(texture->FilterLinear());
    EXPECT_FLOAT_EQ(checker.GetFloat("_Cutoff"), 0.4f);
    EXPECT_EQ(checker.Blend(), BlendMode::Opaque);
    EXPECT_EQ(checker.Cull(), CullMode::None);
    EXPECT_FLOAT_EQ(checker.GetFloat("_Glossiness"), 0.0f);  // roughness 1 when the file says none
    const Material& skin = *FileMaterials(*body).at(0);
    EXPECT_EQ(skin.GetColor("_Color"), Color(0.8f, 0.6f, 0.5f, 1.0f));
    EXPECT_EQ(skin.GetColor("_EmissionColor"), Color(2.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_NEAR(skin.GetFloat("_Glossiness"), 0.3f, 1e-6f);
    EXPECT_NEAR(skin.GetColor("_SpecColor").r, 0.04f, 1e-6f);  // not a metal: a faint white highlight
    EXPECT_FLOAT_EQ(skin.GetFloat("_Cutoff"), 0.0f);
    EXPECT_EQ(skin.Cull(), CullMode::Back);
}

// A damaged model is left out as any damaged asset is: the error names the file and the element, the
// instance stands empty with its own name and place, and the rest of the scene loads.
TEST_F(ModelPrefabTest, DamagedModelsNameTheFileAndTheElement) {
    const struct {
        const char* what;
        std::function<void(Json&)> damage;
        std::string message;
    } cases[] = {
        {"accessor past its buffer", [](Json& d) { d["accessors"][2]["count"] = 1000; },
         "accessor 2: reaches past its buffer view"},
        {"missing child", [](Json& d) { d["nodes"][0]["children"] = {9}; }, "node 0: node 9 does not exist"},
        {"node with two parents",
         [](Json& d) {
             d["nodes"][0]["children"] = {1, 2};
         },
         "node 2: has more than one parent"},
        {"missing mesh", [](Json& d) { d["nodes"][3]["mesh"] = 7; }, "node 3: mesh 7 does not exist"},
        {"missing skin", [](Json& d) { d["nodes"][4]["skin"] = 3; }, "node 4: skin 3 does not exist"},
        {"no positions", [](Json& d) { d["meshes"][0]["primitives"][0]["attributes"].erase("POSITION"); },
         "mesh 0: primitive 0: no POSITION"},
        {"more than four weights",
         [](Json& d) {
             Json& attributes = d["meshes"][1]["primitives"][0]["attributes"];
             attributes["JOINTS_1"] = attributes["JOINTS_0"];
             attributes["WEIGHTS_1"] = attributes["WEIGHTS_0"];
         },
         "mesh 1: primitive 0: more than four weights a vertex (JOINTS_1)"},
        {"joint past the nodes",
         [](Json& d) {
             d["skins"][0]["joints"] = {1, 2, 12};
         },
         "skin 0: joint 12 is not a node of the scene"},
        {"joint outside the scene",
         [](Json& d) {
             d["nodes"].push_back({{"name", "Loose"}});
             d["skins"][0]["joints"] = {1, 2, 5};
         },
         "skin 0: joint 5 is not a node of the scene"},
        {"too many joints", [](Json& d) { d["skins"][0]["joints"] = std::vector<int>(129, 1); },
         "skin 0: 129 joints, more than the 128 a skin may have"},
        {"fewer binds than joints",
         [](Json& d) {
             d["skins"][0]["joints"] = {1, 2, 3, 0};
         },
         "skin 0: inverse bind matrices: expected a float MAT4 for each joint"},
        {"joint past the skin's",
         [](Json& d) {
             d["skins"][0]["joints"] = {1, 2};
         },
         "node 4: mesh 1: primitive 0: JOINTS_0: vertex 1 names joint 2 of skin 0, which has 2"},
        {"weights without joints",
         [](Json& d) { d["meshes"][1]["primitives"][0]["attributes"].erase("JOINTS_0"); },
         "mesh 1: primitive 0: JOINTS_0 and WEIGHTS_0 come together"},
        {"float joints",
         [](Json& d) {
             Json& attributes = d["meshes"][1]["primitives"][0]["attributes"];
             attributes["JOINTS_0"] = attributes["WEIGHTS_0"];
         },
         "mesh 1: primitive 0: JOINTS_0: expected unsigned bytes or shorts"},
        {"three weights a vertex",
         [](Json& d) {
             Json& attributes = d["meshes"][1]["primitives"][0]["attributes"];
             attributes["WEIGHTS_0"] = attributes["POSITION"];
         },
         "mesh 1: primitive 0: WEIGHTS_0: expected four weights a vertex"},
        {"weights that add up to more than 1",
         [](Json& d) {
             // The head's turn, two quaternions: the second's parts add up to the square root of 2.
             d["meshes"][1]["primitives"][0]["attributes"]["WEIGHTS_0"] = d["animations"][0]["samplers"][0]["output"];
         },
         "mesh 1: primitive 0: WEIGHTS_0: vertex 1: weights add up to 1.41421, not 1"},
        {"buffer outside the model's folder", [](Json& d) { d["buffers"][0]["uri"] = "../outside.bin"; },
         "File read error : " + (content.Root() / "models/../outside.bin").string() +
             " : outside the model's folder"},
        {"missing buffer", [](Json& d) { d["buffers"][0]["uri"] = "gone.bin"; }, "File not found : gone.bin"},
    };
    // The file is read again for each case: assets are cached by path and version, not prefabs.
    auto expectLeftOut = [&](const std::string& file, const std::string& message) {
        LogCapture log;
        std::string error;
        auto scene = Load(R"({"objects": [{"prefab": ")" + file + R"(", "name": "Creature", "position": [1, 2, 3],
                                           "overrides": {"Armature/Hips": {"active": false}}},
                                          {"name": "Lamp"}]})",
                          error);
        ASSERT_TRUE(scene) << error;
        const SceneObject* creature = scene->Find("Creature");
        ASSERT_NE(creature, nullptr);
        EXPECT_TRUE(creature->GetTransform().Children().empty());
        ExpectNear(creature->GetTransform().Position(), {1, 2, 3});
        EXPECT_NE(scene->Find("Lamp"), nullptr);
        EXPECT_EQ(log.lines, std::vector<std::string>{"scenes/test.json:1:25: object at top level: prefab " + file +
                                                      ": " + message + "; the object is left without it"});
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteDamaged(c.damage);
        expectLeftOut("models/bad.gltf", c.message);
    }
    std::ifstream glb(kFixtures / "models" / "rig.glb", std::ios::binary);
    const std::string whole{std::istreambuf_iterator<char>(glb), std::istreambuf_iterator<char>()};
    const struct {
        const char* file;
        std::string bytes;
        std::string message;
    } files[] = {
        {"models/bad.gltf", "{\"asset\": {\"version\": \"2.0\"",
         "[json.exception.parse_error.101] parse error at line 1, column 28: syntax error while parsing "
         "object - "
         "unexpected end of input; expected '}'"},
        {"models/bad.gltf", "", "Empty file."},
        {"models/bad.glb", whole.substr(0, 100), "Invalid glTF binary."},
        {"models/bad.glb", "glTF", "Too short data size for glTF Binary."},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.message);
        content.Write(f.file, f.bytes);
        expectLeftOut(f.file, f.message);
    }
}

}  // namespace
}  // namespace nc::test
