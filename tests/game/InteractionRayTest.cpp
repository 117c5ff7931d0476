// The view ray: what it recognises by tag, the cursor's two looks and the touch interact button,
// the guards of the phone, the bedroom door, the keypad and the exit door, and one act per press.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/setup/EngineBuilder.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/WorldTextLabel.h"
#include "game/flow/LoadingManager.h"
#include "game/levels/backroom/keypadManager.h"
#include "game/levels/bedroom/BedRoomDoorManager.h"
#include "game/levels/bedroom/SmartPhoneManager.h"
#include "game/player/FirstPersonController.h"
#include "game/player/PlayerInputs.h"
#include "game/player/PlayerRaycast.h"
#include "game/player/PlayerControl.h"

#include "GameFixtures.h"

#include <gtest/gtest.h>

#include <sstream>

namespace nc::test {
namespace {

// The player looks along +Z from 1.6 m; every target stands 2 m ahead, one shown at a time.
const char* kRoom = R"({"name": "room", "objects": [
  {"name": "Player", "components": [{"type": "PlayerInputs", "cursorLocked": false}], "children": [
    {"name": "View", "position": [0, 1.6, 0], "components": [{"type": "PlayerRaycast",
        "playerInputs": "#Player:PlayerInputs", "cursorManager": "#Cursor:InteractCursorManager",
        "smartPhoneManager": "#Targets/Phone:SmartPhoneManager", "bedRoomDoorManager": "#Targets/Door:BedRoomDoorManager",
        "keypadManager": "#Keypad:keypadManager", "endPanelBackroom": "#EndPanel", "playerUI": "#PlayerUI",
        "ads": "#Ads:MediationSdk", "objectiveDone": "#Banner", "hintSrc": "#Hint:SoundSource",
        "firstMission": "#Book/Mission1:Image", "secondMission": "#Book/Mission2:Image",
        "lockerFirstMission": "#Book/Locker1", "lockerSecondMission": "#Book/Locker2",
        "unlockFirstMission": "#Book/Entry1", "unlockSecondMission": "#Book/Entry2",
        "bookNoteManager": "#Book:BookNoteManager", "notificationImage": "#Badge"}]}]},
  {"name": "Cursor", "components": [{"type": "InteractCursorManager", "mobileInteractBtn": "#TouchInteract",
      "cursor": "#Cursor/Canvas/Mark:Image", "defaultCursorImg": "textures/ui/cursor_dot.png",
      "interactImage": "textures/ui/cursor_use.png", "cursorCanvas": "#Cursor/Canvas"}],
   "children": [{"name": "Canvas", "children": [{"name": "Mark",
      "components": [{"type": "RectTransform", "size": [80, 80]}, {"type": "Image"}]}]}]},
  {"name": "TouchInteract"},
  {"name": "PlayerUI"}, {"name": "EndPanel", "active": false}, {"name": "Banner", "active": false},
  {"name": "Badge", "active": false},
  {"name": "Ads", "components": [{"type": "MediationSdk"}]},
  {"name": "Hint", "components": [{"type": "SoundSource"}]},
  {"name": "CallUI", "active": false},
  {"name": "Sounds", "components": [{"type": "SoundSource"}, {"type": "Animator", "controller": "anim/door.json"},
      {"type": "AmbiantSoundsManager", "thunderSrc": "#Sounds:SoundSource"},
      {"type": "LightJumpScareManager", "smartPhoneManager": "#Targets/Phone:SmartPhoneManager"}]},
  {"name": "Book", "components": [{"type": "Animator", "controller": "anim/notebook.json"},
      {"type": "BookNoteManager", "bookNoteAnimator": "#Book:Animator"}], "children": [
    {"name": "Mission1", "components": [{"type": "Image", "color": [0, 0, 0, 1]}]},
    {"name": "Mission2", "components": [{"type": "Image", "color": [0, 0, 0, 1]}]},
    {"name": "Locker1"}, {"name": "Locker2"}, {"name": "Entry1", "active": false}, {"name": "Entry2", "active": false}]},
  {"name": "Keypad", "components": [{"type": "SoundSource"}, {"type": "keypadManager",
      "numPad": "#Keypad/Display:WorldTextLabel", "numOne": "#Keypad/Wall:WorldTextLabel",
      "numTwo": "#Keypad/Wall:WorldTextLabel", "numThree": "#Keypad/Wall:WorldTextLabel",
      "numFour": "#Keypad/Wall:WorldTextLabel", "numPadObj": "#Keypad/Keys", "openText": "#Keypad/Open",
      "keyPadSrc": "#Keypad:SoundSource"}],
   "children": [{"name": "Display", "components": [{"type": "WorldTextLabel", "text": "____"}]},
                {"name": "Wall", "components": [{"type": "WorldTextLabel"}]}, {"name": "Keys"},
                {"name": "Open", "active": false}]},
  {"name": "Targets", "children": [
    {"name": "Wall", "position": [0, 1.6, 2], "components": [{"type": "BoxCollider"}]},
    {"name": "Phone", "tag": "phone", "position": [0, 1.6, 2], "components": [{"type": "BoxCollider"}, {"type": "SmartPhoneManager",
        "phoneSrc": "#Sounds:SoundSource", "playerUI": "#PlayerUI", "callUI": "#CallUI",
        "callTexts": ["#CallUI", "#CallUI"], "playerVoiceSrc": "#Sounds:SoundSource", "ambiant": "#Sounds:AmbiantSoundsManager"}]},
    {"name": "Door", "tag": "door", "position": [0, 1.6, 2], "components": [{"type": "BoxCollider"}, {"type": "BedRoomDoorManager",
        "doorSrc": "#Sounds:SoundSource", "doorAnimator": "#Sounds:Animator", "lightManager": "#Sounds:LightJumpScareManager",
        "endBlackPanel": "#EndPanel", "playerUI": "#PlayerUI", "breathSrc": "#Sounds:SoundSource",
        "ambientManager": "#Sounds:AmbiantSoundsManager", "voicePlayer": "#Sounds:SoundSource", "ads": "#Ads:MediationSdk"}]},
    {"name": "Key7", "tag": "7pad", "position": [0, 1.6, 2], "components": [{"type": "BoxCollider"}]},
    {"name": "KeyOK", "tag": "okpad", "position": [0, 1.6, 2], "components": [{"type": "BoxCollider"}]},
    {"name": "KeyClear", "tag": "padclear", "position": [0, 1.6, 2], "components": [{"type": "BoxCollider"}]},
    {"name": "Exit", "tag": "exitDoor", "position": [0, 1.6, 2], "components": [{"type": "BoxCollider"}]},
    {"name": "Far", "tag": "7pad", "position": [0, 1.6, 6], "components": [{"type": "BoxCollider"}]}]}
]})";

// Puts one target at a time in front of the view and follows a look or a press through
// PlayerRaycast to the cursor, the objective flags and the manager of the thing looked at. Cases
// choose the view with Aim, act with Press and read the scene afterwards. The managers' own flags
// are set by hand where play would take longer to reach that state.
class InteractionRayTest : public ::testing::Test {
protected:
    // The scene loads with all targets active on nearly the same spot, so the last line clears the
    // view before a case begins. Control holds are static and are released here, since a held
    // control would also hide the cursor.
    void SetUp() override {
        engine.Context().trace.OpenStream(&trace);
        Log::SetStderrEnabled(false);
        std::string error;
        ASSERT_TRUE(SetSceneFromText(engine, kRoom, error)) << error;
        PlayerControl::ReleaseAll();
        ray = Find("Player/View")->GetComponent<PlayerRaycast>();
        keypad = Find("Keypad")->GetComponent<keypadManager>();
        Aim(nullptr);
    }
    // Shuts the engine down while the trace stream and the modules still exist, because members
    // are destroyed only after TearDown. The log switch belongs to the whole process and has to be
    // turned back on for later tests.
    void TearDown() override {
        engine.Shutdown();
        Log::SetStderrEnabled(true);
    }
    SceneObject* Find(const std::string& path) { return engine.ActiveScene()->Find(path); }
    // Shows one target (none: an empty view) and lets the physics see it.
    void Aim(const char* target) {
        // Every other target is switched off, as they would stand in each other's way. A null
        // target is tested before it is turned into a string, so all of them go off.
        for (const char* t : {"Wall", "Phone", "Door", "Key7", "KeyOK", "KeyClear", "Exit", "Far"})
            Find(std::string("Targets/") + t)->SetActive(target && std::string(target) == t);
        Frames(3);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60.0);
    }
    // The interact control's press (the E key's own path runs in the game, see the maze's run test).
    void Press() {
        // Sends only the down state. A new call counts as a new press even without a release
        // between, which is how the keypad case enters several digits.
        Find("Player")->GetComponent<PlayerInputs>()->InteractInput(true);
        Frames(3);
    }
    // The two looks differ in the mark's size, and 40 lies between them. Each use also checks that
    // the touch button agrees with the cursor. EXPECT works in a function that returns a value,
    // where ASSERT would not compile.
    bool InteractLook() {
        const bool big = Find("Cursor/Canvas/Mark")->GetComponent<ui::RectTransform>()->size.x > 40.0f;
        EXPECT_EQ(big, Find("TouchInteract")->ActiveSelf()) << "the touch button goes with the interact look";
        return big;
    }
    std::string Display() { return Find("Keypad/Display")->GetComponent<ui::WorldTextLabel>()->text; }

    Engine engine{NC_SOURCE_DIR "/content"};
    std::unique_ptr<EngineModules> modules = EngineBuilder().Physics().Build(engine);
    std::ostringstream trace;
    PlayerRaycast* ray = nullptr;
    keypadManager* keypad = nullptr;
};

TEST_F(InteractionRayTest, NothingOrAnUntaggedWallShowsTheDefaultLook) {
    EXPECT_FALSE(InteractLook());
    // The negative sign is the mirroring. Only x is checked.
    EXPECT_FLOAT_EQ(Find("Cursor/Canvas/Mark")->GetTransform().LocalScale().x, -0.04f)
        << "drawn tiny and mirrored";
    Aim("Wall");
    EXPECT_FALSE(InteractLook());
    // Far carries the same tag as Key7 and stands 6 m along the view, so distance alone keeps it
    // from being recognised.
    Aim("Far");
    EXPECT_FALSE(InteractLook()) << "beyond the ray's 5 m";
    // A look at the keypad or the exit would have marked this objective, as FirstGlanceTest shows,
    // so none of these views reached one.
    EXPECT_FALSE(ray->isFindTheExitDoorObjectiveDone);
}

TEST_F(InteractionRayTest, ThePhoneAnswersOnlyWhileItRingsAndOnce) {
    auto* phone = Find("Targets/Phone")->GetComponent<SmartPhoneManager>();
    Aim("Phone");
    // This press is spent while the phone may not be answered, and it must not be kept for later:
    // the call still has to wait for the press below.
    Press();
    EXPECT_FALSE(InteractLook()) << "not ringing yet: the cursor keeps its look";
    EXPECT_FALSE(phone->callon);
    // Stands for the phone starting to ring. The look changes within two frames without any press.
    phone->canInteractWithPhone = true;
    Frames(2);
    EXPECT_TRUE(InteractLook());
    Press();
    EXPECT_TRUE(phone->callon);
    EXPECT_TRUE(ray->isCallObjectiveDone);
    // The cursor has already gone back to its default by the end of the press, and the later
    // frames show that it does not flicker back while the ray still hits the phone.
    EXPECT_FALSE(InteractLook());
    Frames(3);
    EXPECT_FALSE(InteractLook()) << "during the call the phone is not offered";
}

TEST_F(InteractionRayTest, TheBedroomDoorOpensOnceItMayAndFreezesControl) {
    auto* door = Find("Targets/Door")->GetComponent<BedRoomDoorManager>();
    Aim("Door");
    Press();
    EXPECT_FALSE(door->isDoorOpen) << "before the lights go out";
    // Set by hand in place of the light scare that comes first in play. The door before it refused
    // the same press, so this flag is the only difference.
    door->canInteractWithDoor = true;
    Press();
    EXPECT_TRUE(door->isDoorOpen);
    // Movement and looking are separate statics, so both are checked; freezing one would leave the
    // other working.
    EXPECT_FALSE(FirstPersonController::canMove);
    EXPECT_FALSE(FirstPersonController::canLook);
    EXPECT_TRUE(ray->isOpenDoorObjectiveDone);
    EXPECT_TRUE(ray->isOpenTheExitDoor);
    EXPECT_TRUE(Find("Banner")->ActiveSelf());
    // The cursor follows the control state on a later frame, so its canvas is read only after two
    // more.
    Frames(2);
    EXPECT_FALSE(Find("Cursor/Canvas")->ActiveSelf()) << "the cursor goes with the control gate";
}

// Takes the whole room from the fixture above and adds a target name as the parameter, so either
// target can be the first thing seen.
class FirstGlanceTest : public InteractionRayTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FirstGlanceTest, MarksTheObjectiveOnceWithoutAPress) {
    Aim(GetParam());
    EXPECT_TRUE(ray->isFindTheExitDoorObjectiveDone);
    EXPECT_TRUE(Find("Banner")->ActiveSelf());
    EXPECT_EQ(Find("Book/Mission1")->GetComponent<ui::Image>()->color, ray->missionDoneColor);
    // The first glance lights the badge. It is put out by hand so that a second marking, on a
    // different keypad key, would be seen lighting it again.
    Find("Badge")->SetActive(false);
    Aim("Key7");
    EXPECT_FALSE(Find("Badge")->ActiveSelf()) << "later glances repeat nothing";
}

// Names each case after its target instead of a number. gtest accepts only letters, digits and
// underscores in such names, and they must differ.
INSTANTIATE_TEST_SUITE_P(KeypadOrExit, FirstGlanceTest, ::testing::Values("KeyClear", "Exit"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return info.param; });

TEST_F(InteractionRayTest, KeysTypeOnePressAtATimeAndTheExitOpensOnlyAfterTheCode) {
    // Four equal digits let the whole code be typed from one target, without a new Aim between
    // digits.
    keypad->doorKeyCode = "7777";
    Aim("Exit");
    Press();
    // The exit carries its tag and is within reach, so it is the closed keypad that keeps the
    // default look.
    EXPECT_FALSE(InteractLook()) << "the exit door before the code";
    EXPECT_FALSE(ray->isOpenTheExitDoor);

    Aim("Key7");
    EXPECT_TRUE(InteractLook());
    // The press is sent once and never released. Half a second of frames would add many digits if
    // the ray acted on the state instead of the press.
    Find("Player")->GetComponent<PlayerInputs>()->InteractInput(true);  // the touch button, held
    Frames(30);
    EXPECT_EQ(Display(), "7") << "held, it enters one digit";
    // Three more presses follow the first digit, which makes the four the code needs.
    Press();
    Press();
    Press();
    EXPECT_EQ(Display(), "7777");
    Aim("KeyOK");
    // Typing the last digit does not open the door by itself; the code is checked when this key is
    // pressed.
    Press();
    EXPECT_TRUE(keypad->isOpen);

    Aim("Key7");
    // The ray now ignores the keys although the tag has not changed, so the guard reads the
    // keypad's open state.
    Press();
    EXPECT_FALSE(InteractLook()) << "keys no longer react once the code is in";
    Aim("Exit");
    EXPECT_TRUE(InteractLook());
    Press();
    EXPECT_TRUE(ray->isOpenTheExitDoor);
    EXPECT_FALSE(FirstPersonController::canMove);
    EXPECT_FALSE(Find("PlayerUI")->ActiveSelf());
    EXPECT_TRUE(Find("EndPanel")->ActiveSelf());
    // Press has already run 3 frames, so this reaches frame 83, about 1.38 s, and the load must
    // not have been asked for. The 15 after it reach frame 98, about 1.63 s, past the 1.5 s mark
    // at frame 90.
    Frames(80);
    EXPECT_EQ(LoadingManager::loadSceneIndex, 0);
    Frames(15);
    EXPECT_EQ(LoadingManager::loadSceneIndex, PlayerRaycast::kEndScene) << "1.5 s after the press";
}

TEST_F(InteractionRayTest, APressWhileLookingAtNothingIsSpent) {
    Find("Player")->GetComponent<PlayerInputs>()->InteractInput(true);
    // The press is used up in these frames with nothing in view. Key7 comes into view only
    // afterwards, and ten further frames give a leftover press time to show itself as a digit.
    Frames(3);
    Aim("Key7");
    Frames(10);
    // The four underscores are the text the scene gives the empty display, so nothing was typed.
    EXPECT_EQ(Display(), "____") << "it does not act later on what the view comes to";
}

}  // namespace
}  // namespace nc::test
