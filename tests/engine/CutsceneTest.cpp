// Cutscenes: their duration and state, eased transform keys, activation, calls at a time, the rig
// binding a game component removes to take an object back, and bad cutscene files.
#include "AnimFixtures.h"
#include "../VecExpect.h"

#include "engine/timeline/CutscenePlayer.h"
#include "engine/timeline/RigTransform.h"

#include <gtest/gtest.h>

namespace nc::test {
namespace {

// Builds a small scene around one two-second cutscene and checks where its tracks leave the
// objects. SetUp loads the asset and creates an object for every name the tracks use, so the
// targets resolve when a test calls Play. The test then steps the engine with Run(seconds, step)
// and reads transforms, active flags or the calls the probe recorded. One test swaps in a cutscene
// with missing targets, and the last only loads files that must be refused.
class CutsceneTest : public AnimFixture {
protected:
    void SetUp() override {
        // The names must match the objects created below: "House/Door" is a path from parent to
        // child, and "#Director:AnimProbe" picks a component on an object. The last call sits at 2
        // s, exactly the duration, which still loads; only a call past the end is refused.
        cutscene = Load<CutsceneAsset>("cutscenes/intro.json", R"({"duration": 2, "tracks": [
            {"type": "transform", "target": "CameraRoot", "rig": true,
             "keys": [{"t": 0, "position": [0, 1, 0], "rotation": [0, 0, 0], "ease": "smooth"},
                      {"t": 2, "position": [0, 1, 4], "rotation": [0, 90, 0]}]},
            {"type": "transform", "target": "House/Door", "space": "local", "keys": [{"t": 1, "rotation": [0, 0, 0]}, {"t": 1.5, "rotation": [0, -80, 0]}]},
            {"type": "activation", "target": "Black", "on": [[0, 0.5]]},
            {"type": "calls", "keys": [{"t": 1, "calls": [{"target": "#Director:AnimProbe", "op": "Mark", "arg": 1}]},
                                      {"t": 2, "calls": [{"target": "#Director:AnimProbe", "op": "Mark", "arg": 2}]}]}]})");
        director = scene->CreateObject("Director");
        probe = director->AddComponent<AnimProbe>();
        player = director->AddComponent<CutscenePlayer>();
        player->cutscene = cutscene;
        cameraRoot = scene->CreateObject("CameraRoot");
        rigBinding = cameraRoot->AddComponent<RigTransform>();
        door = scene->CreateObject("Door", scene->CreateObject("House"));
        black = scene->CreateObject("Black");
    }
    Vec3 Camera() const { return cameraRoot->GetTransform().Position(); }

    std::shared_ptr<CutsceneAsset> cutscene;
    // The scene owns these objects and components, so the pointers go stale once their target is
    // destroyed, as rigBinding does in one of the tests.
    SceneObject *director = nullptr, *cameraRoot = nullptr, *door = nullptr, *black = nullptr;
    AnimProbe* probe = nullptr;
    CutscenePlayer* player = nullptr;
    RigTransform* rigBinding = nullptr;
};

TEST_F(CutsceneTest, PlaysForItsDurationThenStopsByItself) {
    EXPECT_EQ(player->Duration(), 2.0);
    player->Play();
    ExpectNear(Camera(), {0, 1, 0});  // posed at once
    Run(0.5f, 0.05f);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_NEAR(player->Time(), 0.5, 1e-5);
    // At 0.5 s of 2 s the fraction is 0.25, and smooth easing gives 3 * 0.25^2 - 2 * 0.25^3 =
    // 0.15625 of the 4 units along z.
    ExpectNear(Camera(), {0, 1, 4 * 0.15625f}, 1e-4f);  // smooth easing a quarter of the way
    Run(1.5f, 0.05f);
    // Stopping at the end keeps the final pose rather than restoring the start. The door's last
    // key is at 1.5 s, so its -80 degrees must also hold through the remaining half second.
    EXPECT_EQ(player->GetState(), CutscenePlayer::State::Stopped);
    ExpectNear(Camera(), {0, 1, 4});
    EXPECT_NEAR(Angle(cameraRoot->GetTransform().Rotation(), Quat::Euler(0, 90, 0)), 0.0f, 0.01f);
    EXPECT_NEAR(Angle(door->GetTransform().LocalRotation(), Quat::Euler(0, -80, 0)), 0.0f, 0.01f);
    // The second call is due at the very moment the player stops, so the last step has to fire it
    // before ending. The extra second below shows that neither call repeats.
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"mark 1", "mark 2"}));
    Run(1.0f, 0.05f);
    EXPECT_EQ(probe->calls.size(), 2u);
    // An explicit Stop also rewinds the time to 0, even when the player has already stopped by
    // itself.
    player->Stop();
    EXPECT_EQ(player->Time(), 0.0);
}

TEST_F(CutsceneTest, ActivationFollowsItsRanges) {
    // Switched off first, so that being active after Play can only come from the track, whose
    // range starts at 0.
    black->SetActive(false);
    player->Play();
    EXPECT_TRUE(black->ActiveSelf());
    Run(0.45f, 0.05f);
    EXPECT_TRUE(black->ActiveSelf());
    // This brings the time to 0.55 s, clearly past the range's end at 0.5 s, so rounding in the
    // summed steps cannot decide the result.
    Run(0.1f, 0.05f);
    EXPECT_FALSE(black->ActiveSelf());
}

TEST_F(CutsceneTest, RemovingTheRigBindingHandsTheObjectBack) {
    player->Play();
    Run(1.0f, 0.05f);
    // Halfway through, smooth easing is at 0.5, which puts z near 2.
    EXPECT_GT(Camera().z, 1.0f);
    // Destruction is deferred, so a frame must pass before the game places the object; until the
    // binding is gone the track may still move it.
    scene->Destroy(rigBinding);
    engine.Frame(0.05f);
    cameraRoot->GetTransform().SetPosition({5, 0, 5});  // the game places it now
    Run(0.5f, 0.05f);
    ExpectNear(Camera(), {5, 0, 5});
    EXPECT_TRUE(player->IsPlaying());
}

TEST_F(CutsceneTest, PlaysOnStartWhenAsked) {
    auto* other = scene->CreateObject("Other")->AddComponent<CutscenePlayer>();
    other->cutscene = cutscene;
    other->playOnStart = true;
    engine.Frame(0.1f);
    EXPECT_TRUE(other->IsPlaying());
    EXPECT_FALSE(player->IsPlaying());
}

TEST_F(CutsceneTest, TracksThatDoNotResolveAreReportedAndTheRestPlays) {
    auto broken = Load<CutsceneAsset>("cutscenes/broken.json", R"({"duration": 1, "tracks": [
        {"type": "activation", "target": "Nowhere", "on": [[0, 1]]},
        {"type": "calls", "keys": [{"t": 0.5, "calls": [{"target": "#Ghost:AnimProbe", "op": "Step"}]}]},
        {"type": "transform", "target": "CameraRoot", "keys": [{"t": 0, "position": [0, 0, 0]}, {"t": 1, "position": [1, 0, 0]}]}]})");
    LogCapture log;
    player->cutscene = broken;
    player->Play();
    Run(1.0f, 0.1f);
    ExpectNear(Camera(), {1, 0, 0});
    // Ten frames ran, yet there is one line for each unresolved target and no repeat per frame.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].find(
                  "broken.json:2:42: cutscene player on 'Director': no object 'Nowhere' in the scene"),
              std::string::npos)
        << log.lines[0];
    EXPECT_NE(log.lines[1].find("call target '#Ghost:AnimProbe' does not resolve"), std::string::npos)
        << log.lines[1];
}

TEST_F(CutsceneTest, BadCutsceneFilesSayWhereAndWhat) {
    struct Case {
        const char* text;
        const char* message;
    };
    // A case's index becomes its file name, so inserting one in the middle breaks the "badN.json"
    // in later messages. In bad8 the reported column is the time of the third key, a position at 0
    // after a position at 1; the rotation at 0.5 between them is not the one named, as position
    // and rotation keys are ordered separately.
    const Case cases[] = {
        {R"({"tracks": []})", "bad0.json:1:1: missing key 'duration' (expected an object with duration)"},
        {R"({"duration": 0})", "expected a duration above 0 seconds"},
        {R"({"duration": 1, "tracks": [{"type": "sound"}]})", "expected one of transform, activation, calls"},
        {R"({"duration": 1, "tracks": [{"type": "transform", "keys": [{"t": 0, "position": [0,0,0]}]}]})",
         "bad3.json:1:28: [0]: missing key 'target' (expected a track that names its \"target\" object by "
         "path)"},
        {R"({"duration": 1, "tracks": [{"type": "transform", "target": "A", "keys": [{"t": 0, "scale": [1,1,1]}]}]})",
         "bad4.json:1:92: scale: unknown key 'scale' (expected one of t, position, rotation, ease)"},
        {R"({"duration": 1, "tracks": [{"type": "activation", "target": "A", "on": [[1, 0]]}]})",
         "expected a range [start, end] in seconds"},
        {R"({"duration": 1, "tracks": [{"type": "calls", "keys": [{"t": 3, "calls": []}]}]})",
         "calls after the end of the cutscene"},
        {R"({"duration": 1, "tracks": [{"type": "transform", "target": "A", "keys": [{"t": 0, "ease": "step"}]}]})",
         "bad7.json:1:73: keys: got [{\"ease\":\"step\",\"t\":0}] (expected keys that carry a \"position\", "
         "a "
         "\"rotation\" or both)"},
        {R"({"duration": 1, "tracks": [{"type": "transform", "target": "A", "keys": [{"t": 1, "position": [0,0,0]},
            {"t": 0.5, "rotation": [0,0,0]}, {"t": 0, "position": [1,0,0]}]}]})",
         "bad8.json:2:52: t: keys out of time order (expected a time at or after the key before)"},
        {R"({"duration": 1, "tracks": [{"type": "calls", "keys": [{"t": 0, "calls": {}}]}]})",
         "bad9.json:1:73: calls: got {} (expected a list of calls"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string error =
            LoadError<CutsceneAsset>("cutscenes/bad" + std::to_string(i) + ".json", cases[i].text);
        // The messages are fragments, so a case may leave out the file position or the tail of the
        // error.
        EXPECT_NE(error.find(cases[i].message), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace nc::test
