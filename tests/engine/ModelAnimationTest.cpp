// A model's animations as clips: its channels play on the objects its nodes became, with the events
// the clip file declares beside the model.
#include "AnimFixtures.h"
#include "../VecExpect.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"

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
