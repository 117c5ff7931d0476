// The bedroom's chain of events: the opening, the call, the lights scare, the door and the way out,
// and the ambience with its thunder, on a small room wired as the level is.
#include "engine/anim/Animator.h"
#include "engine/audio/AudioMixers.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Light.h"
#include "engine/render/QualitySettings.h"
#include "engine/timeline/CutscenePlayer.h"
#include "game/audio/AmbiantSoundsManager.h"
#include "game/flow/LoadingManager.h"
#include "game/levels/bedroom/BedRoomDoorManager.h"
#include "game/levels/bedroom/LightJumpScareManager.h"
#include "game/levels/bedroom/SmartPhoneManager.h"
#include "game/levels/bedroom/StartBedRoomSceneManager.h"
#include "game/settings/ComfortSettingsManager.h"
#include "game/player/HintManager.h"
#include "game/player/PlayerRaycast.h"
#include "game/player/PlayerControl.h"
#include "tests/game/BedroomFixture.h"

#include <cmath>
#include <fstream>

namespace nc::test {
namespace {

// Plays the bedroom's events on a small scripted room and compares when each one happens with the
// times the level needs. LoadRoom has to come first: it loads this text, sets the opening's length
// and fetches the managers, which share the object named Bedroom. The chain then runs from the end
// of the opening to the ring, the call, the lights, the knocking and the open door, and Answer and
// EndOfCall carry a test to the point it needs. Times come from the trace, which Events empties at
// each call.
const char* kRoom = R"({"name": "bedroom", "objects": [
  {"name": "Tracker", "components": [{"type": "PlayerRaycast", "objectiveDone": "#Banner",
      "hintSrc": "#HintSrc:SoundSource", "showObjectiveDoneSound": "sounds/objective_done.ogg"}]},
  {"name": "Banner", "active": false},
  {"name": "HintSrc", "components": [{"type": "SoundSource"}]},
  {"name": "Ads", "components": [{"type": "MediationSdk"}, {"type": "RewardAd"}]},
  {"name": "Player", "position": [5, 0, 5], "children": [{"name": "CameraRoot", "position": [0, 1, 0]}]},
  {"name": "PlayerStart", "position": [1, 0, 2], "rotation": [0, 90, 0]},
  {"name": "CameraStart", "position": [0, 1.6, 0], "rotation": [10, 0, 0]},
  {"name": "Cam", "position": [0, 1.6, 0]},
  {"name": "Touch"},
  {"name": "Black"},
  {"name": "Breath", "active": false, "components": [{"type": "SoundSource", "loop": true, "volume": 0.02},
      {"type": "BreathManager", "brethSrc": "#Breath:SoundSource", "breathNormaleClip": "sounds/breath_calm.ogg",
       "breathScaryClip": "sounds/breath_scared.ogg"}]},
  {"name": "Voice", "components": [{"type": "SoundSource"}]},
  {"name": "Rain", "components": [{"type": "SoundSource", "outputAudioMixerGroup": "Music"}]},
  {"name": "Tone", "components": [{"type": "SoundSource", "outputAudioMixerGroup": "Music"}]},
  {"name": "Ambience", "components": [{"type": "AmbiantSoundsManager", "ambientSrcs": ["#Rain:SoundSource", "#Tone:SoundSource"],
      "OnCall": "OnCall", "music": "Music", "thunderSounds": ["sounds/thunder1.ogg", "sounds/thunder2.ogg"],
      "thunderSrc": "#Ambience/Thunder:SoundSource", "thunderTimer": 10}],
   "children": [{"name": "Thunder", "components": [{"type": "SoundSource"}]}]},
  {"name": "Phone", "components": [{"type": "SoundSource"}],
   "children": [{"name": "Ringing", "active": false}, {"name": "Glow", "active": false}, {"name": "InCall", "active": false}]},
  {"name": "Call", "active": false, "children": [{"name": "Sub0", "active": false}, {"name": "Sub1", "active": false}]},
  {"name": "Lamp", "components": [{"type": "Light", "intensity": 2}]}, {"name": "Glow"},
  {"name": "Hinge", "components": [{"type": "Animator", "controller": "anim/door.json"}],
   "children": [{"name": "Door", "components": [{"type": "SoundSource"}]}]},
  {"name": "EndPanel", "active": false},
  {"name": "Hints", "components": [{"type": "SoundSource"}, {"type": "HintManager", "callObjective": "#Hints/CallPanel",
      "doorOpenObjective": "#Hints/DoorPanel", "hintAudioSource": "#Hints:SoundSource",
      "showObjectiveSound": "sounds/objective_done.ogg", "uiShowHint": "#Hints/First"}],
   "children": [{"name": "First", "active": false},
    {"name": "CallPanel", "active": false, "components": [{"type": "Animator", "controller": "anim/objective_panel.json"}]},
    {"name": "DoorPanel", "active": false, "components": [{"type": "Animator", "controller": "anim/objective_panel.json"}]}]},
  {"name": "Bedroom", "components": [
    {"type": "CutscenePlayer", "cutscene": "cutscenes/bedroom_opening.json"},
    {"type": "StartBedRoomSceneManager", "playerPlayble": "#Bedroom:CutscenePlayer",
     "startBedCutscene": "cutscenes/bedroom_opening.json", "playerDefTrans": "#PlayerStart", "playerTrans": "#Player",
     "cameraRootTrans": "#Player/CameraRoot", "cameraDefRootTrans": "#CameraStart", "breathSrc": "#Breath",
     "mobileGamePlayUI": "#Touch", "blackCanvas": "#Black", "HintUI": "#Hints/First", "hint": "#Hints:HintManager",
     "hintSrc": "#Hints:SoundSource", "showTutoSound": "sounds/objective_done.ogg"},
    {"type": "SmartPhoneManager", "phoneSrc": "#Phone:SoundSource", "phoneRingtoneClip": "sounds/phone_ringtone.ogg",
     "clickPhoneSound": "sounds/phone_click.ogg", "playerUI": "#Touch", "callUI": "#Call",
     "callTexts": ["#Call/Sub0", "#Call/Sub1"], "scaryClip": "sounds/phone_scary.ogg",
     "hangOutClip": "sounds/hangup_tone.ogg", "playerVoiceSrc": "#Voice:SoundSource",
     "hello1Clip": "sounds/voice_hello1.ogg", "hello2Clip": "sounds/voice_hello2.ogg",
     "reallyClip": "sounds/voice_really.ogg", "ambiant": "#Ambience:AmbiantSoundsManager",
     "ringScreen": ["#Phone/Ringing", "#Phone/Glow"], "callScreen": ["#Phone/InCall"]},
    {"type": "LightJumpScareManager", "lights": ["#Lamp", "#Glow"], "lightOffSound": "sounds/light_switch.ogg",
     "jumpScareSound": "sounds/jumpscare_stinger.ogg", "smartPhoneManager": "#Bedroom:SmartPhoneManager",
     "breathManager": "#Breath:BreathManager", "voiceSrc": "#Voice:SoundSource", "scareVoice": "sounds/voice_scared.ogg",
     "mainCamera": "#Cam"},
    {"type": "BedRoomDoorManager", "doorSrc": "#Hinge/Door:SoundSource", "doorKnockClip": "sounds/door_knock.ogg",
     "doorAnimator": "#Hinge:Animator", "openDoorSound": "sounds/door_open.ogg",
     "lightManager": "#Bedroom:LightJumpScareManager", "endBlackPanel": "#EndPanel", "playerUI": "#Touch",
     "breathSrc": "#Breath:SoundSource", "ambientManager": "#Ambience:AmbiantSoundsManager",
     "voicePlayer": "#Voice:SoundSource", "askDoorClip": "sounds/voice_ask_door.ogg", "ads": "#Ads:MediationSdk"}]}
]})";

// Holds pointers into the scene loaded last, so each LoadRoom makes the earlier ones useless. A
// test may load the room more than once to try another length of opening.
class BedroomTest : public BedroomFixture {
protected:
    // The room with an opening of `cutsceneSeconds`, whatever the cutscene player holds.
    void LoadRoom(float cutsceneSeconds = 20.0f) {
        std::string error;
        // The asset catalogue is loaded before the room, whose text names sounds, cutscenes and
        // animations by path.
        ASSERT_TRUE(engine.LoadCatalogue(error)) << error;
        PlayerControl::ReleaseAll();  // as the level's player does; this room has none
        Load(kRoom, 2);
        opening = Get<StartBedRoomSceneManager>("Bedroom");
        // The asset is copied before its duration is changed, so other holders of the loaded
        // cutscene keep the real length. The swap is made before a frame has run, so the opening
        // is timed by the new length from its start.
        auto cutscene = std::make_shared<CutsceneAsset>(*opening->startBedCutscene);
        cutscene->duration = cutsceneSeconds;
        opening->startBedCutscene = cutscene;
        phone = Get<SmartPhoneManager>("Bedroom");
        lights = Get<LightJumpScareManager>("Bedroom");
        door = Get<BedRoomDoorManager>("Bedroom");
        ambience = Get<AmbiantSoundsManager>("Ambience");
    }
    // Plays the opening and waits for the ring; returns the time of the answer.
    // Closes the first-time hint, as a player must before walking to the phone.
    double Answer() {
        while (!phone->canInteractWithPhone) Frame();
        // A ring can be reached with the first-time hint still up, as it appears 1.5 s after the
        // opening and the phone rings at 7 s. Closing it returns control, so a later freeze comes
        // from the call and not from the hint.
        if (Shown("Hints/First")) opening->HideUIObjectiveHint();
        phone->CallOn();
        return Now();
    }
    // Answers and waits out the call; returns the time the call ended.
    double EndOfCall() {
        // The call is over when callEnd is set, and the later tests count from that moment: the
        // lights, the knocking and the voice are all given as an offset from the time returned
        // here.
        Answer();
        while (!phone->callEnd) Frame();
        return Now();
    }

    StartBedRoomSceneManager* opening = nullptr;
    SmartPhoneManager* phone = nullptr;
    LightJumpScareManager* lights = nullptr;
    BedRoomDoorManager* door = nullptr;
    AmbiantSoundsManager* ambience = nullptr;
    AudioMixers& Mixers() { return engine.Context().Get<AudioMixers>(); }
};

// Game time runs from 0 at the start of the scene's first frame.
constexpr double kTolerance = 2.5 / 60.0;

TEST_F(BedroomTest, TheOpeningFreezesTheCutsceneHandsOverAndTheHintAndRingFollow) {
    LoadRoom(20.0f);
    Frame();
    EXPECT_TRUE(Frozen());
    EXPECT_FALSE(Shown("Touch"));
    EXPECT_TRUE(Get<CutscenePlayer>("Bedroom")->IsPlaying());
    // The two checks stand 0.05 s, three frames, on either side of the opening's end at 20 s, so
    // they pin the moment without relying on one exact frame.
    RunTo(19.95);
    EXPECT_TRUE(Frozen()) << "frozen for the whole cutscene";
    EXPECT_FALSE(StartBedRoomSceneManager::isStartSceneEnd);
    RunTo(20.05);
    EXPECT_TRUE(Control());
    EXPECT_TRUE(StartBedRoomSceneManager::isStartSceneEnd);
    EXPECT_FALSE(Get<CutscenePlayer>("Bedroom")->IsPlaying()) << "stopped after startBedCutscene's duration";
    EXPECT_TRUE(Shown("Touch"));
    EXPECT_FALSE(Shown("Black"));
    EXPECT_TRUE(Shown("Breath"));
    // The player starts at (5, 0, 5) and must end on PlayerStart's pose.
    const Transform& player = engine.ActiveScene()->Find("Player")->GetTransform();
    const Transform& root = engine.ActiveScene()->Find("Player/CameraRoot")->GetTransform();
    EXPECT_NEAR((player.LocalPosition() - Vec3(1, 0, 2)).Length(), 0.0f, 1e-5f);
    EXPECT_NEAR(player.LocalEulerAngles().y, 90.0f, 1e-3f);
    // The camera root takes CameraStart's local pose. Copied in world space it would have a
    // different local position, because the player above it now stands at (1, 0, 2) and is turned
    // by 90 degrees.
    EXPECT_NEAR((root.LocalPosition() - Vec3(0, 1.6f, 0)).Length(), 0.0f, 1e-5f);
    EXPECT_NEAR(root.LocalEulerAngles().x, 10.0f, 1e-3f);
    RunTo(21.45);
    EXPECT_FALSE(Shown("Hints/First"));
    RunTo(21.55);
    EXPECT_TRUE(Shown("Hints/First"));
    EXPECT_TRUE(Frozen()) << "the first-time hint freezes control again";
    RunTo(27.1);
    // Events empties the trace, so one call is made and both times are looked up in its result.
    // The hint is due at 20 + 1.5 s and the ring at 20 + 7 s.
    const std::vector<TracedEvent> events = Events();
    EXPECT_NEAR(TimeOf(events, "Hints oneshot objective_done"), 21.5, kTolerance);
    EXPECT_NEAR(TimeOf(events, "Phone play phone_ringtone"), 27.0, kTolerance);
    EXPECT_TRUE(Get<SoundSource>("Phone")->loop);
    EXPECT_TRUE(phone->canInteractWithPhone);
}

TEST_F(BedroomTest, ClosingTheFirstTimeHintGivesControlBackAndLaterHintPressesLeaveControlAlone) {
    input.SetCursorLocked(true);  // as the player's input record locks it
    LoadRoom(2.0f);
    // The opening ends at 2 s and the hint follows at 3.5 s, so it is up by now.
    RunTo(4.0);
    ASSERT_TRUE(Shown("Hints/First"));
    EXPECT_FALSE(input.CursorLocked()) << "the hint's close button needs the pointer";
    opening->HideUIObjectiveHint();
    EXPECT_FALSE(Shown("Hints/First"));
    EXPECT_TRUE(Control());
    EXPECT_TRUE(input.CursorLocked()) << "the view has the mouse again";
    HintManager* hint = Get<HintManager>("Hints");
    EXPECT_FALSE(hint->isFirstTime);
    // A hold is placed by hand to give the hint something it could wrongly release. If
    // ShowObjective still dealt with control, the player would be able to move here.
    PlayerControl::Hold(engine.Context(), ControlHold::Call);
    hint->ShowObjective();
    EXPECT_TRUE(Frozen()) << "the hint button does not touch control once the first-time hint is gone";
}

TEST_F(BedroomTest, ASecondVisitRingsSevenSecondsAfterTheLevelsFirstFrame) {
    // This static outlives the scene and marks the opening as already seen. It is set before the
    // room loads, so the phone counts from the first frame and not from the end of the 20 s
    // cutscene.
    StartBedRoomSceneManager::isStartSceneEnd = true;
    LoadRoom(20.0f);
    RunTo(7.1);
    EXPECT_NEAR(TimeOf(Events(), "Phone play phone_ringtone"), 7.0 + kFrame, kTolerance);
    EXPECT_TRUE(Frozen()) << "while the cutscene still plays";
}

TEST_F(BedroomTest, TheCallPlaysToTheLetterWithItsClipLengths) {
    LoadRoom(1.0f);
    // Silent clips of known length make the times below plain numbers whatever the real sounds
    // last. The hang-up tone is due 3 s after the 6 s clip starts, at t + 7, and the call ends 1 s
    // after the 2 s tone starts, at t + 8.
    phone->scaryClip = Silence("scary6", 6.0f);
    phone->hangOutClip = Silence("hang2", 2.0f);
    // An unusual music level, so that finding -20 on the call mixer shows it was copied from here.
    Mixers().SetFloat(ambience->music.Mixer(), "musicVol", -20.0f);
    const double t = Answer();
    EXPECT_TRUE(Frozen());
    EXPECT_TRUE(phone->callon);
    EXPECT_FALSE(Get<SoundSource>("Phone")->loop);
    EXPECT_FALSE(Shown("Touch"));
    EXPECT_TRUE(Shown("Call"));
    EXPECT_EQ(Get<SoundSource>("Rain")->outputAudioMixerGroup.Name(), "OnCall");
    float vol = 0.0f;
    EXPECT_TRUE(Mixers().GetFloat(ambience->OnCall.Mixer(), "vol", vol));
    EXPECT_FLOAT_EQ(vol, -20.0f) << "the ambience keeps the music level on the phone";
    // Half a second into the second part of the call: the first subtitle must have given way to
    // the second.
    RunTo(t + 4.5);
    EXPECT_FALSE(Shown("Call/Sub0"));
    EXPECT_TRUE(Shown("Call/Sub1"));
    RunTo(t + 7.9);
    EXPECT_TRUE(Frozen()) << "control stays frozen for the whole call";
    EXPECT_FALSE(phone->callEnd);
    RunTo(t + 8.1);
    const std::vector<TracedEvent> events = Events();
    EXPECT_NEAR(TimeOf(events, "Call/Sub0 on"), t + 1.0, kTolerance);
    EXPECT_NEAR(TimeOf(events, "Voice play voice_hello1"), t + 1.0, kTolerance);
    EXPECT_NEAR(TimeOf(events, "Phone play scary6"), t + 4.0, kTolerance);
    EXPECT_NEAR(TimeOf(events, "Phone play hang2"), t + 7.0, kTolerance);
    EXPECT_NEAR(TimeOf(events, "Voice play voice_hello2"), t + 7.0, kTolerance);
    EXPECT_NEAR(TimeOf(events, "Voice play voice_really"), t + 8.0, kTolerance);
    EXPECT_NEAR(TimeOf(events, "Banner on"), t + 8.0, kTolerance);
    // TimeOf would return -1 for a sound heard twice, so the two clicks are counted instead.
    EXPECT_EQ(Count(events, "Phone play phone_click"), 2) << "answer and hang-up";
    EXPECT_TRUE(phone->callEnd);
    EXPECT_TRUE(Control());
    EXPECT_TRUE(Shown("Touch"));
    EXPECT_FALSE(Shown("Call"));
    EXPECT_FALSE(Shown("Call/Sub1"));
    EXPECT_EQ(Get<SoundSource>("Rain")->outputAudioMixerGroup.Name(), "Music");
    EXPECT_TRUE(Mixers().GetFloat(ambience->OnCall.Mixer(), "vol", vol));
    EXPECT_FLOAT_EQ(vol, -20.0f) << "the end of the call leaves vol as it was";
}

TEST_F(BedroomTest, ThePhoneScreenLightsWithTheRingAndShowsTheCallUntilTheHangUp) {
    LoadRoom(1.0f);
    // The opening ends at 1 s and the ring comes 7 s later, at 8 s, so the phone is still half a
    // second from ringing.
    RunTo(7.5);
    EXPECT_FALSE(Shown("Phone/Ringing") || Shown("Phone/Glow") || Shown("Phone/InCall")) << "dark before the ring";
    const double t = Answer();
    while (!phone->callEnd) Frame();
    const double e = Now();
    // Taken once the call is over, so a single list holds the ring, the answer and the hang-up. A
    // screen switched twice would give -1 from TimeOf and fail, so these lines also rule out
    // flicker.
    const std::vector<TracedEvent> events = Events();
    const double ring = TimeOf(events, "Phone play phone_ringtone");
    EXPECT_NEAR(TimeOf(events, "Phone/Ringing on"), ring, kTolerance);
    EXPECT_NEAR(TimeOf(events, "Phone/Glow on"), ring, kTolerance);
    EXPECT_NEAR(TimeOf(events, "Phone/Ringing off"), t, kTolerance) << "the answer ends the ring's screen";
    EXPECT_NEAR(TimeOf(events, "Phone/Glow off"), t, kTolerance);
    EXPECT_NEAR(TimeOf(events, "Phone/InCall on"), t, kTolerance);
    EXPECT_NEAR(TimeOf(events, "Phone/InCall off"), e, kTolerance) << "the call shows until the hang-up";
    EXPECT_FALSE(Shown("Phone/Ringing") || Shown("Phone/Glow") || Shown("Phone/InCall")) << "dark once it is over";
}

TEST_F(BedroomTest, ThePhoneAnswersOnlyWhileItRings) {
    LoadRoom(1.0f);
    RunTo(7.5);
    phone->CallOn();
    EXPECT_FALSE(phone->callon) << "the opening ended at 1 s: the phone is still counting to 8 s";
    // Clears isStartSceneEnd, which the first opening has set. Left as it was, the next room would
    // count as a second visit and ring 7 s after its first frame, long before its opening ends.
    Registry::ResetStatics();  // a second run of the game
    LoadRoom(50.0f);
    // The 50 s opening is still playing at this point, and well over the 7 s count has passed.
    RunTo(40.0);
    EXPECT_FALSE(phone->canInteractWithPhone) << "silent before the opening ends, however long";
    phone->CallOn();
    EXPECT_FALSE(phone->callon);
    LoadRoom(1.0f);
    EndOfCall();
    // The result is dropped on purpose: it removes the clicks of the real call, so the count below
    // covers the second attempt alone.
    Events();
    phone->CallOn();
    EXPECT_EQ(Count(Events(), "Phone play phone_click"), 0) << "no second call";
    EXPECT_TRUE(Control());
}

TEST_F(BedroomTest, TheLightsGoOutOnceSevenSecondsAfterTheCallAndTheDoorFollows) {
    LoadRoom(1.0f);
    // Leaves the phone ringing unanswered for 52 s, far longer than the 7 s that the lights wait
    // once a call has ended.
    RunTo(60.0);
    EXPECT_FALSE(lights->isLightOff) << "never before the call has ended";
    EXPECT_TRUE(Shown("Lamp"));
    const double e = EndOfCall();
    Events();
    RunTo(e + 6.9);
    // A tenth of a second before the lights go out, the last stretch in which the door must still
    // refuse.
    door->OpenDoor();
    EXPECT_FALSE(door->isDoorOpen) << "the door is unusable before the lights go out";
    EXPECT_FALSE(door->canInteractWithDoor);
    RunTo(e + 7.2);
    EXPECT_TRUE(lights->isLightOff);
    EXPECT_FALSE(Shown("Lamp"));
    EXPECT_FALSE(Shown("Glow"));
    EXPECT_TRUE(door->canInteractWithDoor);
    EXPECT_TRUE(Control()) << "the scare leaves control with the player";
    RunTo(e + 13.0);
    EXPECT_TRUE(Shown("Lamp"));
    EXPECT_TRUE(lights->isLightOff) << "stays set after the lights come back";
    // Runs on long after the lights are back, so that a scare that started again would show up in
    // the counts.
    RunTo(e + 40.0);
    const std::vector<TracedEvent> events = Events();
    // The leading space stands for an empty source name: Events joins source, operation and clip
    // with spaces, and this sound is placed in the room and not played by a named object.
    EXPECT_EQ(Count(events, " at light_switch"), 2) << "one click out, one click back";
    EXPECT_EQ(Count(events, " at jumpscare_stinger"), 1);
    EXPECT_EQ(Count(events, "Breath play breath_scared"), 1);
    EXPECT_EQ(Count(events, "Breath play breath_calm"), 1);
    EXPECT_NEAR(TimeOf(events, "Lamp off"), e + 7.0, kTolerance);
    EXPECT_NEAR(TimeOf(events, " at jumpscare_stinger"), e + 7.5, kTolerance);
    EXPECT_NEAR(TimeOf(events, "Voice play voice_scared"), e + 7.5, kTolerance);
    // The knocking is expected 2 s after the lights go out and the voice 2.5 s after that, each
    // with one extra frame. The lamp's return at e + 12 is timed from the lights alone.
    EXPECT_NEAR(TimeOf(events, "Door play door_knock"), e + 9.0 + kFrame, kTolerance);
    EXPECT_NEAR(TimeOf(events, "Voice play voice_ask_door"), e + 11.5 + kFrame, kTolerance);
    EXPECT_NEAR(TimeOf(events, "Lamp on"), e + 12.0, kTolerance);
    EXPECT_TRUE(Get<SoundSource>("Hinge/Door")->loop) << "the knocking loops until the door opens";
}

// With reduced flashing the lamp fades out from the moment it would switch off and fades back in
// from the moment it would switch on; the timeline around it stays where it was.
TEST_F(BedroomTest, ReducedFlashingFadesTheLightsOutAndBackInsteadOfSwitching) {
    // Set before the room is loaded, so the choice is in the store whenever the scare looks it up.
    prefs.SetInt(ComfortSettingsManager::kReduceFlashingKey, 1);
    LoadRoom(1.0f);
    RunTo(60.0);
    const double e = EndOfCall();
    Light* lamp = Get<Light>("Lamp");
    // The lamp's intensity in the room is 2, so half way through the fade it should be near 1. The
    // wide band of 0.5 to 1.5 leaves room for the shape of the fade and for a frame's delay, yet
    // excludes a lamp that switched.
    RunTo(e + 7.0 + LightJumpScareManager::kSoftOffSeconds / 2.0);
    EXPECT_TRUE(lights->isLightOff) << "set when the click is heard, as before";
    EXPECT_TRUE(Shown("Lamp"));
    EXPECT_GT(lamp->intensity, 0.5f);
    EXPECT_LT(lamp->intensity, 1.5f) << "half way down";
    // The object must stay active while it fades and be switched off only at the end, which has to
    // come within 0.6 s of the click.
    RunTo(e + 7.6);
    EXPECT_FALSE(Shown("Lamp"));
    RunTo(e + 12.0 + LightJumpScareManager::kSoftOnSeconds / 2.0);
    EXPECT_TRUE(Shown("Lamp"));
    EXPECT_GT(lamp->intensity, 0.6f);
    EXPECT_LT(lamp->intensity, 1.4f) << "half way up";
    RunTo(e + 14.0);
    // The fade must give back the exact intensity from the scene text, or the lamp would stay
    // dimmer or brighter than the level sets it.
    EXPECT_FLOAT_EQ(lamp->intensity, 2.0f);
    const std::vector<TracedEvent> events = Events();
    EXPECT_NEAR(TimeOf(events, " at jumpscare_stinger"), e + 7.5, kTolerance);
    EXPECT_NEAR(TimeOf(events, "Lamp on"), e + 12.0, kTolerance);
}

TEST_F(BedroomTest, OpeningTheDoorStopsTheKnockingFadesTheSoundAndLeavesFiveSecondsLater) {
    LoadRoom(1.0f);
    const double e = EndOfCall();
    RunTo(e + 10.0);
    // Both are raised to 1 so that the fade shows as plain powers of 0.9. The breath's own volume
    // in the room is 0.02, too small to compare well.
    Get<SoundSource>("Breath")->volume = 1.0f;
    Get<SoundSource>("Rain")->volume = 1.0f;
    Events();
    door->OpenDoor();
    const double d = Now();
    EXPECT_TRUE(Frozen());
    EXPECT_FALSE(Shown("Touch"));
    EXPECT_TRUE(Shown("EndPanel"));
    EXPECT_FALSE(Get<SoundSource>("Hinge/Door")->loop);
    Frame();
    EXPECT_FLOAT_EQ(Get<SoundSource>("Breath")->volume, 0.9f);
    EXPECT_FLOAT_EQ(Get<SoundSource>("Rain")->volume, 0.9f);
    // With the frame already run this makes eight, and 0.9 to the eighth is about 0.4305. The fade
    // goes by frames and not by seconds, so the number of frames matters here.
    for (int i = 0; i < 7; ++i) Frame();
    EXPECT_NEAR(Get<SoundSource>("Breath")->volume, 0.43f, 0.01f) << "0.9 to the eighth";
    // Still in the bedroom, index 2, just short of the 5 s; the next check falls just past it.
    RunTo(d + 4.95);
    EXPECT_EQ(engine.ActiveSceneIndex(), 2);
    const std::vector<TracedEvent> events = Events();
    EXPECT_EQ(Count(events, "Door play door_open"), 1);
    EXPECT_EQ(Count(events, "Voice play voice_ask_door"), 0) << "the voice already came";
    RunTo(d + 5.05);
    // The next level is only noted at this point. The active scene is the loading scene, which
    // reads the index to know where to go.
    EXPECT_EQ(LoadingManager::loadSceneIndex, 3);
    EXPECT_EQ(engine.ActiveSceneIndex(), LoadingManager::kLoadingScene)
        << "no ad loaded: the change goes ahead";
}

TEST_F(BedroomTest, ADoorOpenedBeforeTheKnockingStaysQuietBehindTheBlackPanel) {
    LoadRoom(1.0f);
    const double e = EndOfCall();
    // Between the lights going out at e + 7 and the first knock at e + 9, the door can be used but
    // has not sounded yet.
    RunTo(e + 7.1);
    ASSERT_TRUE(door->canInteractWithDoor);
    door->OpenDoor();
    // Late enough for the knock at e + 9 and the voice at e + 11.5 to have been missed, and early
    // enough that the scene is still there: the door was opened at about e + 7.1, so the change
    // comes near e + 12.1.
    RunTo(e + 11.9);
    const std::vector<TracedEvent> events = Events();
    EXPECT_EQ(Count(events, "Door play door_knock"), 0);
    EXPECT_EQ(Count(events, "Voice play voice_ask_door"), 0);
    EXPECT_EQ(Count(events, "Door play door_open"), 1);
    EXPECT_FALSE(Get<SoundSource>("Hinge/Door")->loop) << "the opening sound is not turned into a loop";
}

TEST_F(BedroomTest, ThunderStartsOnTheFirstFrameThenKeepsItsBeat) {
    LoadRoom(1.0f);
    Frame();
    RunTo(25.0);
    std::vector<double> thunders;
    for (const TracedEvent& e : Events())
        if (e.what.rfind("Thunder play thunder", 0) == 0) thunders.push_back(e.t);
    ASSERT_EQ(thunders.size(), 3u);
    // The first thunder is not delayed, and each later one slips by a frame, as the timer is 10 s
    // and the next frame acts on it: 0, then 10 s and one frame, then 20 s and two. A fourth would
    // come after 30 s, beyond this run.
    EXPECT_NEAR(thunders[0], 0.0, kTolerance) << "not after thunderTimer";
    EXPECT_NEAR(thunders[1], 10.0 + kFrame, kTolerance);
    EXPECT_NEAR(thunders[2], 20.0 + 2 * kFrame, kTolerance);
    EXPECT_TRUE(ambience->currentClip == ambience->thunderSounds[0] ||
                ambience->currentClip == ambience->thunderSounds[1]);
}

TEST_F(BedroomTest, AnEmptyThunderListPlaysNoThunder) {
    LoadRoom(1.0f);
    // Emptied before the first frame, since that is when the first thunder would play.
    ambience->thunderSounds.clear();
    RunTo(25.0);
    for (const TracedEvent& e : Events()) EXPECT_EQ(e.what.find("Thunder"), std::string::npos) << e.what;
}

TEST_F(BedroomTest, TheAmbienceFadesATenthOfTheWayEachCall) {
    LoadRoom(1.0f);
    SoundSource* rain = Get<SoundSource>("Rain");
    rain->volume = 1.0f;
    // Each call covers a tenth of what is left, so from 1 the volume goes to 0.9, 0.81 and 0.729
    // and gets ever closer to the target without a jump. No frame runs in between, so these calls
    // alone change the volume.
    for (float expected : {0.9f, 0.81f, 0.729f}) {
        ambience->BlendSoundVolume(0.0f);
        EXPECT_NEAR(rain->volume, expected, 1e-6f);
    }
}

TEST_F(BedroomTest, NoAmbientSourcesLeaveTheCallMixerAlone) {
    LoadRoom(1.0f);
    AudioMixers& mixers = Mixers();
    // The two levels differ, so a copy of the music level would show as -20. With no source to
    // route, the call mixer must keep its 3.
    mixers.SetFloat(ambience->OnCall.Mixer(), "vol", 3.0f);
    mixers.SetFloat(ambience->music.Mixer(), "musicVol", -20.0f);
    ambience->ambientSrcs.clear();
    ambience->ComposeAmbient();
    float vol = 0.0f;
    mixers.GetFloat(ambience->OnCall.Mixer(), "vol", vol);
    EXPECT_FLOAT_EQ(vol, 3.0f);
}

// The level itself, with the physics and animation it plays with.
class BedroomLevelTest : public BedroomFixture {
protected:
    // The mover needs physics to be pushed at all, and the view follows animation, so the small
    // room's silent audio alone would not show a shift at the hand-over.
    BedroomLevelTest() : BedroomFixture(EngineBuilder().Audio(AudioOutput::Silent).Physics().Animation()) {}
    void SetUp() override {
        // The base sets up input, preferences and trace first, and the quality settings are added
        // before the level loads, so its components can find them.
        BedroomFixture::SetUp();
        engine.Context().Provide<QualitySettings>(&quality);
        std::ifstream file(NC_SOURCE_DIR "/content/scenes/bedroom.json");
        const std::string level((std::istreambuf_iterator<char>(file)), {});
        Load(level.c_str(), 2);
    }
    QualitySettings quality;
};

// The player takes over where the opening leaves the view, clear of the bed, so the mover has
// nothing to push the body out of and the view stays put.
TEST_F(BedroomLevelTest, TheHandOverLeavesTheViewWhereTheOpeningEnded) {
    const Transform& view = engine.ActiveScene()->Find("Player/CameraRootParent/CameraRoot")->GetTransform();
    // The limit of 30 s ends the loop if the opening never does, and the assertion after it then
    // reports that.
    while (!StartBedRoomSceneManager::isStartSceneEnd && Now() < 30.0) {
        // Taken before every frame, so that when the flag turns during a frame this holds the last
        // view of the cutscene, to compare with the first view of the player.
        const Vec3 cutscene = view.Position();
        Frame();
        if (StartBedRoomSceneManager::isStartSceneEnd) {
            EXPECT_NEAR((view.Position() - cutscene).Length(), 0.0f, 0.01f) << "the hand-over itself";
        }
    }
    ASSERT_TRUE(StartBedRoomSceneManager::isStartSceneEnd);
    for (int frame = 1; frame <= 30; ++frame) {
        const Vec3 before = view.Position();
        Frame();
        const Vec3 step = view.Position() - before;
        // Half a second of frames, compared one with the next. Height is left out, so the view may
        // settle or sway up and down, but a sideways step of a tenth of a millimetre or more fails
        // if one unit is a metre.
        EXPECT_NEAR(std::hypot(step.x, step.z), 0.0f, 1e-4f) << "frame " << frame << " after the hand-over";
    }
}

}  // namespace
}  // namespace nc::test
