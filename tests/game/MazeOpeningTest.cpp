// The maze's opening and tutorial: the control gate through the fall, the hand-over and the three
// pages, the page sounds, and where the camera root ends.
#include "engine/anim/AnimationModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/setup/EngineBuilder.h"
#include "engine/timeline/RigTransform.h"
#include "game/levels/backroom/StartBackroomScene.h"
#include "game/levels/backroom/TutoManager.h"
#include "game/player/FirstPersonController.h"
#include "game/player/PlayerControl.h"

#include "GameFixtures.h"

#include <gtest/gtest.h>

#include <sstream>

namespace nc::test {
namespace {

// The real opening cutscene (9 s) on a player with the prefab's camera rig.
const char* kOpening = R"({"name": "maze", "objects": [
  {"name": "Player", "position": [5, 0, 5], "children": [
    {"name": "CameraRootParent", "position": [0.1867497, 0.131, -0.6266398], "children": [
      {"name": "CameraRoot", "components": [{"type": "RigTransform"}]}]}]},
  {"name": "Start", "position": [2, 0, 3], "rotation": [0, 90, 0]},
  {"name": "UI"}, {"name": "Breath", "active": false}, {"name": "Black"},
  {"name": "Hint", "components": [{"type": "SoundSource"}]},
  {"name": "Tutorial", "active": false, "children": [
    {"name": "Page1"}, {"name": "Icon1"}, {"name": "Page2", "active": false}, {"name": "Page3", "active": false},
    {"name": "Icon", "active": false}]},
  {"name": "Opening", "components": [{"type": "CutscenePlayer"},
    {"type": "StartBackroomScene", "cutscenePlayableAsset": "cutscenes/backroom_opening.json",
     "sceneDirector": "#Opening:CutscenePlayer", "playerUI": "#UI", "playerTrans": "#Player",
     "defPlayerTras": "#Start", "playerCamRootTrans": "#Player/CameraRootParent/CameraRoot",
     "playerCamRootParent": "#Player/CameraRootParent", "brethSrcObj": "#Breath", "blackScreen": "#Black",
     "tutoManager": "#Opening:TutoManager"},
    {"type": "TutoManager", "uI_Hint": "#Tutorial", "hintdoc": "#Tutorial/Page1", "clickIconDoc": "#Tutorial/Icon1",
     "hintIa": "#Tutorial/Page2", "hintIa2": "#Tutorial/Page3", "clickIconIa": "#Tutorial/Icon",
     "hintSrc": "#Hint:SoundSource", "showTutoSound": "sounds/ui_click.ogg"}]}
]})";

// Runs the shipped cutscene against a small scene, frame by frame at 60 frames a second. The
// opening and the tutorial both take and return the player's control, and the tests follow that
// through the static flags of FirstPersonController.
class MazeOpeningTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.Context().Provide<Input>(&input);
        engine.Context().trace.OpenStream(&trace);
        Log::SetStderrEnabled(false);
        std::string error;
        ASSERT_TRUE(SetSceneFromText(engine, kOpening, error)) << error;
        // The control flags are static and outlive a test, so holds left by an earlier one are
        // dropped before the first frame.
        PlayerControl::ReleaseAll();
        tutorial = engine.ActiveScene()->ComponentsOf<TutoManager>().front();
    }
    void TearDown() override {
        // The engine is the first member and so is destroyed last. Shutting it down here ends its
        // work while the input and the trace stream it was given still exist.
        engine.Shutdown();
        Log::SetStderrEnabled(true);
    }
    void Frame(bool press = false) { FrameWithSpace(engine, input, press); }
    void Seconds(double s) {
        // Adding 0.5 rounds to the nearest frame: without it, a product such as 8.9 * 60 that came
        // out just below 534 would lose a frame.
        for (int i = 0; i < static_cast<int>(s * 60.0 + 0.5); ++i) Frame();
    }
    // Moving and looking must agree whenever control is read, so one flag can stand for both.
    static bool Control() {
        EXPECT_EQ(FirstPersonController::canMove, FirstPersonController::canLook)
            << "set and cleared together";
        return FirstPersonController::canMove;
    }
    SceneObject* Find(const char* path) { return engine.ActiveScene()->Find(path); }
    // Counts occurrences of the clip's name in the whole trace so far, not lines; each search
    // starts one character after the last hit.
    int PageSounds() const {
        int n = 0;
        for (std::size_t at = trace.str().find("ui_click"); at != std::string::npos;
             at = trace.str().find("ui_click", at + 1))
            ++n;
        return n;
    }

    // The real content folder is needed because the cutscene and the page sound are loaded from
    // it.
    Engine engine{NC_SOURCE_DIR "/content"};
    std::unique_ptr<EngineModules> modules = EngineBuilder().Animation().Build(engine);
    Time clock;
    Input input{clock};
    std::ostringstream trace;
    TutoManager* tutorial = nullptr;
};

TEST_F(MazeOpeningTest, ControlIsHeldThroughTheFallGivenBackAndHeldAgainByTheTutorial) {
    Frame();
    EXPECT_FALSE(Control()) << "from the first frame";
    EXPECT_FALSE(Find("UI")->ActiveSelf());
    // With the first frame this makes about 8.92 s, just before the cutscene's end at 9 s; the 0.2
    // s below carries it to about 9.12 s.
    Seconds(8.9);
    EXPECT_FALSE(Control());
    Seconds(0.2);
    EXPECT_TRUE(Control()) << "when the cutscene's 9 s have passed";
    EXPECT_TRUE(Find("UI")->ActiveSelf());
    EXPECT_TRUE(Find("Breath")->ActiveSelf());
    EXPECT_EQ(Find("Black"), nullptr) << "the black screen is gone";

    // The camera root is the player's again, where it belongs, whatever the fall left.
    SceneObject* root = Find("Player/CameraRootParent/CameraRoot");
    ASSERT_NE(root, nullptr);
    // The rig component has to go, or it could keep moving a camera root that now belongs to the
    // player.
    EXPECT_EQ(root->GetComponent<RigTransform>(), nullptr);
    const Vec3 at = root->GetTransform().LocalPosition();
    // x and z are the parent's offset with the sign turned, so the camera root ends exactly above
    // the player's origin. In height, 0.131 from the parent and 1.489 here add up to 1.62.
    EXPECT_NEAR(at.x, -0.1867497f, 1e-5f);
    EXPECT_NEAR(at.y, 1.489f, 1e-5f);
    EXPECT_NEAR(at.z, 0.6266398f, 1e-5f);
    const Quat q = root->GetTransform().LocalRotation();
    // A quaternion and its negative are the same rotation, so w may be 1 or -1 when the root is
    // unturned.
    EXPECT_NEAR(std::abs(q.w), 1.0f, 1e-5f);
    const Vec3 player = Find("Player")->GetTransform().LocalPosition();
    // The player began at x = 5, z = 5 and now stands on the Start marker.
    EXPECT_NEAR(player.x, 2.0f, 1e-5f);
    EXPECT_NEAR(player.z, 3.0f, 1e-5f);

    Seconds(1.3);  // 1.4 s after the hand-over
    EXPECT_TRUE(Control());
    // About 1.55 s after the hand-over, where the check before it was at about 1.4 s: the 1.5 s
    // delay ends between the two.
    Seconds(0.15);
    EXPECT_FALSE(Control()) << "the tutorial, 1.5 s after the hand-over";
    EXPECT_TRUE(Find("Tutorial")->ActiveSelf());
}

TEST_F(MazeOpeningTest, ThreePressesTurnThePagesWithASoundEachAndCloseIt) {
    Seconds(9.1);                  // the opening's end
    // Setting the flag by hand skips the 1.5 s delay, so the test chooses the frame in which the
    // tutorial opens.
    tutorial->canShowTuto = true;  // as the opening leaves it
    Frame(true);                   // a press in the tutorial's very first frame
    EXPECT_TRUE(Find("Tutorial/Page2")->ActiveSelf());
    EXPECT_FALSE(Find("Tutorial/Page1")->ActiveSelf());
    EXPECT_TRUE(Find("Tutorial/Icon")->ActiveSelf());
    // A frame with the key up, so that the next frame with it down is a new press and not the same
    // one held.
    Frame();
    // A menu over it: neither its presses nor its close turn a page, nor give control back.
    PlayerControl::Hold(engine.Context(), ControlHold::Pause);
    Frame(true);
    Frame();
    PlayerControl::Release(engine.Context(), ControlHold::Pause);
    // A new press in the first frame after the pause hold is gone. It must not turn the page
    // either, so page 2 is still up.
    Frame(true);
    EXPECT_TRUE(Find("Tutorial/Page2")->ActiveSelf());
    EXPECT_FALSE(Control()) << "the open tutorial still holds it";
    // The key goes up again, and the press after it is the first one since the pause that the
    // tutorial answers.
    Frame();
    Frame(true);
    Frame();
    EXPECT_TRUE(Find("Tutorial/Page3")->ActiveSelf());
    EXPECT_TRUE(Find("Tutorial/Icon")->ActiveSelf()) << "the continue mark stays";
    Frame(true);
    EXPECT_FALSE(Find("Tutorial")->ActiveSelf());
    EXPECT_TRUE(Control());
    EXPECT_TRUE(tutorial->isTutoEnd);
    // Five more presses, in the frames with an even i: the finished tutorial must not open again,
    // play a sound or take control.
    for (int i = 0; i < 10; ++i) Frame(i % 2 == 0);
    EXPECT_EQ(PageSounds(), 3) << "pages 1, 2 and 3; closing plays none";
    EXPECT_TRUE(Control());
}

}  // namespace
}  // namespace nc::test
