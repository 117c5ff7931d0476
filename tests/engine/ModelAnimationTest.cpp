// A model's animations as clips: its channels play on the objects its nodes became, with the events
// the clip file declares beside the model.
#include "AnimFixtures.h"
#include "../VecExpect.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/SceneLoader.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Skin.h"

#include <cstring>

namespace nc::test {
namespace {

class ModelAnimationTest : public AnimFixture {
protected:
    ModelAnimationTest() {
        const auto fixtures = std::filesystem::path(NC_SOURCE_DIR) / "tests/engine/data/models";
        std::filesystem::create_directories(content.Root() / "models");
        std::filesystem::copy_file(fixtures / "rig.glb", content.Root() / "models/rig.glb");
    }
};

// Straight (rotation), held (translation) and cubic-spline (scale) keys, mirrored into the engine's
// world like the nodes themselves.
TEST_F(ModelAnimationTest, ChannelsPlayOnTheNodesWithTheClipsEvents) {
    content.Write("models/nod.json", R"({"animation": "rig.glb#Nod", "events": [{"t": 0.5, "op": "Step"}]})");
    auto controller = Load<AnimatorController>("models/creature.json",
                                               R"({"states": [{"name": "Nod", "clip": "nod.json"}]})");
    ASSERT_TRUE(controller);
    SceneObject* creature = scene->CreateObject("Creature");
    SceneObject* hips = scene->CreateObject("Hips", scene->CreateObject("Armature", creature));
    SceneObject* spine = scene->CreateObject("Spine", hips);
    SceneObject* head = scene->CreateObject("Head", spine);
    AnimProbe* probe = creature->AddComponent<AnimProbe>();
    creature->AddComponent<Animator>()->controller = controller;
    Run(0.25f, 0.25f);
    EXPECT_NEAR(Angle(head->GetTransform().LocalRotation(), Quat::Euler(22.5f, 0, 0)), 0.0f, 0.05f);
    ExpectNear(hips->GetTransform().LocalPosition(), {0, 1, 0});
    Run(0.25f, 0.25f);
    ExpectNear(hips->GetTransform().LocalPosition(), {-0.5f, 1, 0});
    ExpectNear(spine->GetTransform().LocalScale(), {1.5f, 1.5f, 1.5f});
    Run(0.5f, 0.25f);
    EXPECT_NEAR(Angle(head->GetTransform().LocalRotation(), Quat::Euler(90, 0, 0)), 0.0f, 0.05f);
    ExpectNear(spine->GetTransform().LocalScale(), {2, 2, 2});
    EXPECT_EQ(probe->calls.size(), 1u) << "the event at 0.5 s, once";
}

// The body skinned to the armature, posed on the CPU as the shader poses it: every vertex in the
// bounds the renderer culls with.
std::vector<Vec3> Posed(const MeshRenderer& body) {
    std::vector<Mat4> joints;
    body.PosingSkin()->JointMatrices(joints);
    const Mat4& model = body.GetTransform().LocalToWorld();
    std::vector<Vec3> out;
    for (std::size_t v = 0; v < body.mesh->Vertices().size(); ++v) {
        const SkinWeights& w = body.mesh->Skin()[v];
        Vec3 p{};
        for (std::size_t k = 0; k < 4; ++k)
            p += joints[w.joints[k]].MultiplyPoint(body.mesh->Vertices()[v].position) * (&w.weights.x)[k];
        out.push_back(model.MultiplyPoint(p));
    }
    return out;
}

void ExpectInside(const std::vector<Vec3>& points, const Bounds& box) {
    for (const Vec3& p : points) {
        EXPECT_GE(p.x, box.min.x - 1e-4f);
        EXPECT_GE(p.y, box.min.y - 1e-4f);
        EXPECT_GE(p.z, box.min.z - 1e-4f);
        EXPECT_LE(p.x, box.max.x + 1e-4f);
        EXPECT_LE(p.y, box.max.y + 1e-4f);
        EXPECT_LE(p.z, box.max.z + 1e-4f);
    }
}

// The clip moves the model's joints, and the skinned body follows them: at rest it is drawn as
// stored, and when the held key takes the Hips half a metre aside, the body and its bounds go too.
TEST_F(ModelAnimationTest, TheClipPosesTheSkinThroughItsJoints) {
    content.Write("models/nod.json", R"({"animation": "rig.glb#Nod"})");
    content.Write("models/creature.json", R"({"states": [{"name": "Nod", "clip": "nod.json"}]})");
    SceneData data;
    std::string error;
    ASSERT_TRUE(ParseSceneText(content.Root(), "scenes/test.json", R"({"objects": [
        {"prefab": "models/rig.glb", "name": "Creature", "position": [3, 0, 0],
         "components": [{"type": "Animator", "controller": "models/creature.json"}]}]})",
                               data, error))
        << error;
    auto loaded = InstantiateScene(engine.Context(), data, error);
    ASSERT_TRUE(loaded) << error;
    loaded->EndLoad();
    Scene& creatureScene = *loaded;
    engine.SetScene(std::move(loaded));
    const MeshRenderer* body = creatureScene.Find("Creature/Body")->GetComponent<MeshRenderer>();
    const Skin* skin = body->PosingSkin();
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->joints.size(), 3u);
    EXPECT_EQ(skin->joints[1], creatureScene.Find("Creature/Armature/Hips/Spine"));

    std::vector<Vec3> rest = Posed(*body);
    for (std::size_t v = 0; v < rest.size(); ++v)
        ExpectNear(rest[v], body->mesh->Vertices()[v].position + Vec3{3, 0, 0});
    ExpectInside(rest, body->WorldBounds());

    // Across the held key at 0.5 s; the turn and the growth move on only a little meanwhile.
    Run(0.49f, 0.01f);
    const std::vector<Vec3> before = Posed(*body);
    ExpectInside(before, body->WorldBounds());
    const float centreBefore = body->WorldBounds().Center().x;
    Run(0.02f, 0.01f);
    const std::vector<Vec3> after = Posed(*body);
    ExpectInside(after, body->WorldBounds());
    auto meanX = [](const std::vector<Vec3>& points) {
        float sum = 0.0f;
        for (const Vec3& p : points) sum += p.x;
        return sum / static_cast<float>(points.size());
    };
    EXPECT_NEAR(meanX(after) - meanX(before), -0.5f, 0.02f);
    EXPECT_NEAR(body->WorldBounds().Center().x - centreBefore, -0.5f, 0.02f);
}

TEST_F(ModelAnimationTest, AMissingAnimationOrAModelOutsideTheFolderIsAnError) {
    const struct {
        const char* clip;
        const char* message;
    } cases[] = {
        {R"({"animation": "rig.glb#Walk"})", "rig.glb: no animation 'Walk' (it has: Nod)"},
        {R"({"animation": "../rig.glb#Nod"})", "asset path '../rig.glb' must stay inside content/ (no '..')"},
        {R"({"animation": "rig.glb"})",
         "got the string 'rig.glb' (expected \"model.glb#AnimationName\", a model beside the clip's file)"},
        {R"({"animation": "gone.glb#Nod"})", "gone.glb: Failed to read file: "},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string error =
            LoadError<AnimationClip>("models/bad" + std::to_string(i) + ".json", cases[i].clip);
        const std::string start = "bad" + std::to_string(i) + ".json:1:15: animation: ";
        EXPECT_EQ(error.substr(0, start.size() + std::strlen(cases[i].message)), start + cases[i].message);
    }
}

}  // namespace
}  // namespace nc::test
