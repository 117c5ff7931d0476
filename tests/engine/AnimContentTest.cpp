// The game's animation content: every controller, clip, noise profile and cutscene reads, the
// cutscenes name objects their scenes have, and the creature walks and sprints with its footfalls.
#include "AnimFixtures.h"

#include "engine/anim/Animator.h"
#include "engine/anim/FollowCamera.h"
#include "engine/core/Register.h"
#include "engine/core/SceneLoader.h"
#include "engine/timeline/CutscenePlayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace nc::test {

// Stands in for the game's creature components: the operations the creature's clips call.
class FootfallCounter : public Component {
    NC_COMPONENT_BODY(FootfallCounter)
public:
    // Nothing resets these, so a test that wants the steps of one stretch subtracts a count taken
    // at its start.
    int steps = 0, shakes = 0;
    void TriggerStep() { ++steps; }
    void ShakePlayerCam() { ++shakes; }
};
// Registers the two operations under their method names, so a rename here has to be matched in the
// clips.
NC_COMPONENT(FootfallCounter, NC_OP(TriggerStep), NC_OP(ShakePlayerCam))

namespace {

const std::filesystem::path kContent = std::filesystem::path(NC_SOURCE_DIR) / "content";

// Lists one folder without descending, as paths relative to the content root, the form
// AssetCache::Load is given below. Directory order is unspecified, hence the sort.
std::vector<std::string> Files(const char* folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(kContent / folder))
        files.push_back(std::string(folder) + "/" + entry.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

// The paths of a scene file's objects, prefab instances opened up (the instance's name wins). A
// model placed as a prefab counts as its instance alone: cutscenes name no node inside a model.
void CollectPaths(const Json& objects, const std::string& prefix, std::set<std::string>& out) {
    for (const Json& o : objects) {
        // A copy, because a prefab instance is replaced by its prefab's root below.
        Json object = o;
        const bool model = o.contains("prefab") &&
                           std::filesystem::path(o["prefab"].get<std::string>()).extension() != ".json";
        if (o.contains("prefab") && !model) {
            JsonDocument prefab;
            std::string error;
            // ASSERT needs a void function, which is why the paths come back through out. A
            // failure leaves this call only; the caller goes on with the paths gathered so far.
            ASSERT_TRUE(prefab.ReadFile(kContent / o["prefab"].get<std::string>(), "prefab", error)) << error;
            // From here the prefab's own children are walked; of the instance only the name is
            // kept.
            object = prefab.Root();
            if (o.contains("name")) object["name"] = o["name"];
        }
        // An object "Hips" under "Creature" is stored as "Creature/Hips", the full path from the
        // scene's root.
        const std::string path = prefix + object.value("name", std::string());
        out.insert(path);
        if (object.contains("children")) CollectPaths(object["children"], path + "/", out);
    }
}

TEST(AnimContentTest, EveryAnimationFileReads) {
    for (const std::string& file : Files("anim")) {
        JsonDocument doc;
        std::string error;
        ASSERT_TRUE(doc.ReadFile(kContent / file, file, error)) << error;
        // The folder holds controllers and clips side by side; a top-level "states" key marks a
        // controller and picks the loader.
        const bool isController = doc.Root().contains("states");
        const bool ok = isController ? AssetCache::Load<AnimatorController>(kContent, file, error) != nullptr
                                     : AssetCache::Load<AnimationClip>(kContent, file, error) != nullptr;
        EXPECT_TRUE(ok) << error;
    }
    for (const std::string& file : Files("noise")) {
        std::string error;
        EXPECT_TRUE(AssetCache::Load<NoiseProfile>(kContent, file, error)) << error;
    }
}

TEST(AnimContentTest, CutscenesNameObjectsOfTheirScenes) {
    const std::pair<const char*, const char*> cutscenes[] = {
        {"cutscenes/bedroom_opening.json", "scenes/bedroom.json"},
        {"cutscenes/backroom_opening.json", "scenes/backroom.json"},
        {"cutscenes/end.json", "scenes/end.json"}};
    // Ties the table to the folder: a fourth cutscene file fails here until it is listed with its
    // scene.
    ASSERT_EQ(Files("cutscenes").size(), std::size(cutscenes));
    for (const auto& [file, sceneFile] : cutscenes) {
        std::string error;
        auto cutscene = AssetCache::Load<CutsceneAsset>(kContent, file, error);
        ASSERT_TRUE(cutscene) << error;
        EXPECT_GE(cutscene->duration, 8.0f) << file;
        JsonDocument scene;
        ASSERT_TRUE(scene.ReadFile(kContent / sceneFile, sceneFile, error)) << error;
        std::set<std::string> paths;
        CollectPaths(scene.Root()["objects"], "", paths);
        // A track with an empty target names no object, so there is nothing to look up.
        for (const CutsceneTrack& track : cutscene->tracks)
            if (!track.target.empty()) {
                EXPECT_TRUE(paths.count(track.target)) << file << ": " << track.target;
            }
    }
}

class CreatureTest : public AnimFixture {
protected:
    // Replaces the fixture's empty scene with one holding just the creature prefab. A fatal
    // failure here keeps the test body from running, so the tests can use the pointers without
    // checking that the load worked.
    void SetUp() override {
        SceneData data;
        std::string error;
        ASSERT_TRUE(ParseSceneText(
            kContent, "creature-test.json",
            R"({"name": "t", "objects": [{"prefab": "prefabs/creature.json", "name": "Creature"}]})", data,
            error))
            << error;
        auto made = InstantiateScene(engine.Context(), data, error);
        ASSERT_TRUE(made) << error;
        made->EndLoad();
        // Taken before the move: the engine owns the scene afterwards, and the raw pointers kept
        // here are good only while it holds that scene.
        scene = made.get();
        engine.SetScene(std::move(made));
        creature = scene->Find("Creature");
        // Sits on the same object as the Animator, where the clips' calls reach it.
        counter = creature->AddComponent<FootfallCounter>();
        animator = creature->GetComponent<Animator>();
        leg = scene->Find("Creature/Hips/HipL");
    }

    SceneObject* creature = nullptr;
    SceneObject* leg = nullptr;
    FootfallCounter* counter = nullptr;
    Animator* animator = nullptr;
};

TEST_F(CreatureTest, StandsTallAndBindsEveryTrack) {
    LogCapture log;
    Run(1.0f, 1.0f / 60.0f);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    const float head = scene->Find("Creature/Hips/Spine/Chest/Neck/Head")->GetTransform().Position().y;
    EXPECT_GT(head, 2.2f);
    EXPECT_LT(head, 2.8f);  // under the maze's ceiling
    EXPECT_EQ(animator->CurrentState(), "Idle");
    EXPECT_EQ(counter->steps, 0);
}

TEST_F(CreatureTest, WalksAndSprintsWithAFootfallAtEachStep) {
    animator->SetBool("IsWalk", true);
    // Gives the change from Idle to Walk time to finish before steps are counted.
    Run(0.5f, 1.0f / 60.0f);
    const int before = counter->steps;
    // Both start outside the -1 to 1 range of a unit vector's component, so the first frame
    // replaces them.
    float lowest = 360.0f, highest = -360.0f;
    // 168 frames at 1/60 s are 2.8 s, so one cycle lasts 1.4 s with two footfalls. Counting over
    // whole cycles gives 4 wherever in the cycle the count begins.
    for (int i = 0; i < 168; ++i) {  // two walk cycles
        engine.Frame(1.0f / 60.0f);
        const float pitch = leg->GetTransform().Forward().y;
        lowest = std::min(lowest, pitch);
        highest = std::max(highest, pitch);
    }
    EXPECT_EQ(animator->CurrentState(), "Walk");
    EXPECT_EQ(counter->steps - before, 4);
    EXPECT_EQ(counter->shakes, counter->steps);
    // The value is the height of the forward direction, not an angle: a swing from 15 degrees down
    // to 15 up runs from -0.26 to 0.26, a spread of 0.52.
    EXPECT_GT(highest - lowest, 0.5f);  // the leg swings

    // IsWalk stays set; raising the speed is all that takes Walk to Sprint.
    animator->speed = 2.0f;
    Run(0.5f, 1.0f / 60.0f);
    EXPECT_EQ(animator->CurrentState(), "Sprint");
    const int sprintStart = counter->steps;
    Run(1.4f, 1.0f / 60.0f);
    EXPECT_EQ(counter->steps - sprintStart, 4);  // two sprint cycles of 0.7 s
    // Both inputs go back to their resting values, and half a second is enough to reach Idle
    // again.
    animator->SetBool("IsWalk", false);
    animator->speed = 1.0f;
    Run(0.5f, 1.0f / 60.0f);
    EXPECT_EQ(animator->CurrentState(), "Idle");
}

}  // namespace
}  // namespace nc::test
