// The maze creature on its own prefab, wired as the maze wires it, with the player's prefab beside
// it: sight, chase, escape, catch, patrol stops, closeness, the head look, the pause and its sounds.
#include "engine/anim/AnimationModule.h"
#include "engine/anim/Animator.h"
#include "engine/anim/FollowCamera.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/prefs/Prefs.h"
#include "engine/setup/EngineBuilder.h"
#include "game/creature/HeadLookManager.h"
#include "game/creature/KillZone.h"
#include "game/creature/NpcAI.h"
#include "game/creature/NpcAnimations.h"
#include "game/levels/backroom/PlayerInvisibleManager.h"
#include "game/player/FirstPersonController.h"
#include "game/player/PlayerInputs.h"
#include "game/player/PlayerRaycast.h"
#include "game/player/PlayerControl.h"

#include "tests/VecExpect.h"

#include "GameFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>

namespace nc::test {
namespace {

namespace fs = std::filesystem;

// The creature's distances in this fixture; the player is placed by them.
constexpr float kSee = 8.0f, kEscape = 14.0f, kShake = 5.0f, kStop = 0.5f;

// The distances in NpcAI must match kSee, kEscape, kShake and kStop, which place the player. Each
// waypoint lies at least 60 units from the creature's start at (60, 0, 0), so it cannot arrive by
// itself within a test's few seconds. Two tests cut the waypoint list and the raycast link out of
// this text by exact match, so a change of spacing there makes find return npos and the edit
// throw.
const char* kLevel = R"({"name": "hunt", "objects": [
  {"name": "Floor", "position": [0, -0.05, 0], "components": [{"type": "BoxCollider", "size": [200, 0.1, 200]}]},
  {"prefab": "prefabs/player.json", "name": "Player",
   "overrides": {":FirstPersonController": {"settingsManager": "#GameOptions:GameSettingsManager",
                                             "npcai": "#Creature:NpcAI"}}},
  {"prefab": "prefabs/ui/game_options.json", "name": "GameOptions"},
  {"name": "Tracker", "components": [{"type": "PlayerRaycast", "enabled": false}]},
  {"name": "Invisibility", "components": [{"type": "PlayerInvisibleManager", "enabled": false}]},
  {"name": "Death", "components": [{"type": "DeadScreenManager", "deadScreen": "#Death/Screen",
                                    "blackPanelLast": "#Death/Black"}],
   "children": [{"name": "Screen"}, {"name": "Black"}]},
  {"name": "Atmosphere", "components": [{"type": "SoundSource", "clip": "sounds/maze_atmosphere.ogg",
                                         "loop": true, "volume": 0.4}]},
  {"name": "Waypoints", "children": [{"name": "W0", "position": [60, 0, 60]}, {"name": "W1", "position": [90, 0, 60]},
                                     {"name": "W2", "position": [90, 0, 90]}]},
  {"prefab": "prefabs/creature.json", "name": "Creature", "position": [60, 0, 0],
   "components": [
    {"type": "NavAgent", "radius": 0.4, "height": 2.4},
    {"type": "SphereCollider", "isTrigger": true, "kinematic": true, "radius": 0.75, "center": [0, 1.1, 0.45]},
    {"type": "KillZone"},
    {"type": "NpcAI", "agent": "#Creature:NavAgent", "npcAnimations": "#Creature:NpcAnimations",
     "walkSpeed": 1.5, "sprintSpeed": 99, "stopDistance": 0.5, "minTime": 1, "maxTime": 2,
     "killZone": "#Creature:KillZone", "voiceSrc": "#Creature/Armature/Hips/Spine/Chest/Neck/Head/Voice:SoundSource",
     "seeVoice": "sounds/creature_cry.ogg", "killVoice": "sounds/creature_kill_cry.ogg",
     "waypoints": ["#Waypoints/W0", "#Waypoints/W1", "#Waypoints/W2"],
     "player": "#Player", "cameraPlayer": "#Player/CameraRootParent/CameraRoot/CameraTarget", "playerUI": "#Player/TouchControls",
     "seeDistance": 8, "escapeDistance": 14, "shakeDistance": 5, "raycast": "#Tracker:PlayerRaycast",
     "headRig": "#Creature/Rigs/HeadAim:Rig", "chainIKRig": "#Creature/Rigs/ArmReach:Rig",
     "head": "#Creature/Armature/Hips/Spine/Chest/Neck/Head", "playerModle": "#Player/Body",
     "chainIktarget": "#Creature/ArmTarget", "headLook": "#Creature:HeadLookManager",
     "playerAnimation": "#Player:AnimationManager", "atmoSrc": "#Atmosphere:SoundSource",
     "aimMusicSrc": "#Creature/Score/ChaseMusic:SoundSource", "chasingMusic": "sounds/chase_music.ogg",
     "feedbackSrc": "#Creature/Score/Feedback:SoundSource", "closeFeedbackClip": "sounds/stinger_close.ogg",
     "seeingPlayerFeedbackClip": "sounds/stinger_seen.ogg", "escapePlayerFeedbackClip": "sounds/stinger_escaped.ogg",
     "killPlayerFeedbackClip": "sounds/stinger_kill.ogg", "breathPlayer": "#Player/Breath:SoundSource",
     "normalBreathClip": "sounds/breath_calm.ogg", "scaryBreathClip": "sounds/breath_scared.ogg",
     "voicePlayerSrc": "#Creature/Score/PlayerVoice:SoundSource", "scareVoiceSound": "sounds/voice_scared.ogg",
     "scareDeadSound": "sounds/voice_death.ogg", "deadScreen": "#Death:DeadScreenManager",
     "showDeadScreenClip": "sounds/death_sting.ogg", "invisibleManager": "#Invisibility:PlayerInvisibleManager"},
    {"type": "NpcAnimations", "animator": "#Creature:Animator", "fps": "#Player:FirstPersonController",
     "ai": "#Creature:NpcAI"},
    {"type": "HeadLookManager", "headLookRig": "#Creature/Rigs/HeadAim:Rig", "player": "#Player",
     "ai": "#Creature:NpcAI", "head": "#Creature/Rigs/HeadAim:AimConstraint"}],
   "overrides": {"Rigs/HeadAim:AimConstraint": {"aimTarget": "#Player/MainCamera"}}}
]})";

// SetUp loads kLevel and takes the shared pointers from it; each test then sets state by hand,
// runs frames and reads the AI's public fields, the animator or the sound trace. Load may be
// called again within a test and refreshes those pointers, but not copies a test made of them.
class CreatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(folder);
        prefs = std::make_unique<Prefs>(folder);
        // Prefs is provided as a plain pointer and before the level loads, so a component that
        // asks for it while loading finds it; the fixture keeps ownership until after Shutdown.
        engine.Context().Provide<Prefs>(prefs.get());
        engine.Context().trace.OpenStream(&trace);
        Load(kLevel);
    }
    void TearDown() override { engine.Shutdown(); }

    // A fresh level: the creature starts anew, as after the death screen's restart.
    void Load(const std::string& level) {
        // Holds live outside the scene, and the previous Load ended by taking one, so a second
        // Load would otherwise settle the player under the Cutscene hold.
        PlayerControl::ReleaseAll();
        std::string error;
        ASSERT_TRUE(SetSceneFromText(engine, level, error)) << error;
        scene = engine.ActiveScene();
        creature = scene->Find("Creature");
        ai = creature->GetComponent<NpcAI>();
        player = scene->Find("Player");
        fpc = player->GetComponent<FirstPersonController>();
        Frames(20);  // settle the player onto the floor, far from the creature
        // From here the player stands where the tests put it.
        PlayerControl::Hold(engine.Context(), ControlHold::Cutscene);
        trace.str("");
    }

    // One physics step a frame, so a frame is a physics tick.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kStep);
    }
    // Rounds to whole frames: 2.1 s is 105 frames even if the division lands a hair below.
    void Seconds(double s) { Frames(static_cast<int>(std::lround(s / kStep))); }

    // Puts the player at `distance` straight ahead of the creature, at the creature's height.
    void PlacePlayer(float distance) {
        // Ahead means along world +z, whichever way the creature faces. Raising or lowering the
        // creature to the player's height makes the full distance equal to the argument: with the
        // creature at z = 0, 8 puts the player at z = 8. A moving creature changes the distance
        // again in the next frame, hence the repeated calls in the tests.
        const Vec3 c = creature->GetTransform().Position();
        Vec3 p = player->GetTransform().Position();
        creature->GetTransform().SetPosition({c.x, p.y, c.z});
        p = {c.x, p.y, c.z + distance};
        player->GetTransform().SetPosition(p);
    }
    bool Walking() const { return creature->GetComponent<Animator>()->GetBool("IsWalk"); }
    float AgentSpeed() const { return creature->GetComponent<NavAgent>()->speed; }
    bool ScreenShown() const { return scene->Find("Death/Screen")->ActiveSelf(); }
    void SetInvisible(bool on) {
        scene->Find("Invisibility")->GetComponent<PlayerInvisibleManager>()->isPlayerInvisible = on;
    }

    // How often `src` played `clip` (as a one-shot or its own clip) since the trace was last cleared.
    int Sounds(const std::string& src, const std::string& op, const std::string& clip) const {
        int n = 0;
        std::istringstream lines(trace.str());
        for (std::string line; std::getline(lines, line);) {
            const nlohmann::json e = nlohmann::json::parse(line);
            // The trace names a clip without folder or extension, so sounds/creature_cry.ogg is
            // asked for as creature_cry; op tells a one-shot from the start or stop of the
            // source's own clip.
            if (e.value("ev", "") == "sound" && e.value("src", "") == src && e.value("op", "") == op &&
                e.value("clip", "") == clip)
                ++n;
        }
        return n;
    }

    static constexpr double kStep = 0.02;
    // A store of each test's own: ctest runs the tests side by side.
    const fs::path folder =
        fs::path(NC_TEST_TMP) /
        ("creature-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    Engine engine{NC_SOURCE_DIR "/content"};
    std::unique_ptr<Prefs> prefs;
    std::ostringstream trace;
    std::unique_ptr<EngineModules> modules = EngineBuilder().Physics().Audio().Animation().Build(engine);
    PhysicsModule& physics = modules->Physics();
    AudioModule& audio = modules->Audio();
    Scene* scene = nullptr;
    SceneObject* creature = nullptr;
    SceneObject* player = nullptr;
    NpcAI* ai = nullptr;
    FirstPersonController* fpc = nullptr;
};

TEST_F(CreatureTest, StartsOnAPatrolToARandomWaypointWithTheSprintAtTwiceTheWalk) {
    EXPECT_FLOAT_EQ(ai->sprintSpeed, 3.0f) << "the scene's 99 is replaced";
    ASSERT_GE(ai->currentIndex, 0);
    ASSERT_LT(ai->currentIndex, 3);
    // The first target already counts as the last one, so the next pick has a waypoint to leave
    // out.
    EXPECT_EQ(ai->lastIndex, ai->currentIndex);
    ExpectNear(ai->destination,
               ai->waypoints[static_cast<std::size_t>(ai->currentIndex)]->GetTransform().Position());
    EXPECT_TRUE(ai->canPatrol);
    EXPECT_FALSE(ai->isChasing);
    EXPECT_FLOAT_EQ(AgentSpeed(), 1.5f);
    EXPECT_TRUE(Walking());
}

TEST_F(CreatureTest, DistancesExactlyAtTheirLimitsCount) {
    PlacePlayer(kSee + 0.01f);
    Frames(1);
    EXPECT_FALSE(ai->isChasing) << "just beyond sight";
    PlacePlayer(kSee);
    Frames(1);
    EXPECT_TRUE(ai->isChasing) << "noticed at exactly seeDistance";
    EXPECT_FLOAT_EQ(AgentSpeed(), 3.0f);

    // At 13.99 the player is far outside the sight of 8, yet the chase goes on: between 8 and 14
    // the outcome depends on whether a chase already runs.
    PlacePlayer(kEscape - 0.01f);
    Frames(1);
    EXPECT_TRUE(ai->isChasing) << "still chased just inside escapeDistance";
    PlacePlayer(kEscape);
    Frames(1);
    EXPECT_FALSE(ai->isChasing) << "escaped at exactly escapeDistance";
    EXPECT_FLOAT_EQ(AgentSpeed(), 0.0f);
    EXPECT_FALSE(Walking());

    PlacePlayer(40.0f);
    Seconds(2.5);  // the escape's wait ends and the patrol resumes
    ASSERT_TRUE(ai->canPatrol);
    // The creature has been walking since the wait ended, so the distance is set again before
    // closeness is read.
    PlacePlayer(40.0f);
    Frames(1);
    EXPECT_FALSE(ai->canShake);
    PlacePlayer(kShake);
    // 5 lies inside the sight of 8, so sight is switched off or this frame would start a chase.
    ai->seeDistance = 0.0f;  // closeness without a chase
    Frames(1);
    EXPECT_TRUE(ai->canShake) << "close at exactly shakeDistance";

    const Vec3 c = creature->GetTransform().Position();
    ai->destination = c + Vec3{0.0f, 0.0f, kStop};
    Frames(1);
    EXPECT_FALSE(ai->canPatrol) << "arrived at exactly stopDistance";
    EXPECT_FLOAT_EQ(AgentSpeed(), 0.0f);
}

TEST_F(CreatureTest, ChaseStartSoundsOncePerChaseAndTheEscapeStingerAtMostOnce) {
    PlacePlayer(kSee);
    Frames(1);
    EXPECT_EQ(ai->breathPlayer->Clip()->Name(), "breath_scared") << "the chase start wins on its first frame";
    // At 3 units a second the creature gains at most 0.54 in these nine frames, so the player
    // stays well beyond the 5 that counts as close and the calm breath returns.
    Frames(9);
    EXPECT_EQ(ai->breathPlayer->Clip()->Name(), "breath_calm") << "then closeness decides: not close yet";
    EXPECT_EQ(Sounds("Voice", "oneshot", "creature_cry"), 1);
    EXPECT_EQ(Sounds("PlayerVoice", "oneshot", "voice_scared"), 1);
    EXPECT_EQ(Sounds("Feedback", "oneshot", "stinger_seen"), 1);
    EXPECT_EQ(Sounds("ChaseMusic", "play", "chase_music"), 1);
    EXPECT_FLOAT_EQ(ai->atmoSrc->volume, 0.6f);
    EXPECT_FLOAT_EQ(ai->atmoSrc->pitch, 1.3f);

    PlacePlayer(kEscape);
    Frames(1);
    EXPECT_EQ(Sounds("Feedback", "oneshot", "stinger_escaped"), 1);
    EXPECT_EQ(Sounds("ChaseMusic", "stop", "chase_music"), 1);
    EXPECT_FLOAT_EQ(ai->atmoSrc->volume, 0.4f);
    EXPECT_FLOAT_EQ(ai->atmoSrc->pitch, 1.0f);
    EXPECT_EQ(ai->breathPlayer->Clip()->Name(), "breath_calm");
    EXPECT_FLOAT_EQ(ai->breathPlayer->volume, 0.07f);

    PlacePlayer(kSee);
    Frames(5);
    EXPECT_EQ(Sounds("Voice", "oneshot", "creature_cry"), 2) << "a new chase after the escape";

    // Leaving and coming back without a new sight: the stinger played for this chase already.
    ai->playescapeFeedbackSoundOnce = true;
    // With sight at zero no new chase can reset the flag set above, so this escape ends the chase
    // silently and the count stays at the one from the first escape.
    ai->seeDistance = 0.0f;
    PlacePlayer(kEscape);
    Frames(1);
    EXPECT_FALSE(ai->isChasing);
    EXPECT_EQ(Sounds("Feedback", "oneshot", "stinger_escaped"), 1);
}

TEST_F(CreatureTest, TheKillZoneHearsOnlyThePlayer) {
    KillZone* zone = creature->GetComponent<KillZone>();
    ASSERT_TRUE(zone);
    SceneObject* box = scene->CreateObject("Crate");
    // The object is inactive while the collider is added, so it goes live with kinematic already
    // set.
    box->SetActive(false);
    box->AddComponent<SphereCollider>()->kinematic = true;
    box->SetActive(true);
    // The point is the centre of the trigger sphere in kLevel, turned into world space, so the
    // crate sits in the middle of the reach.
    box->GetTransform().SetPosition(zone->GetTransform().TransformPoint({0.0f, 1.1f, 0.45f}));
    Frames(2);
    EXPECT_FALSE(zone->kill) << "something else touching the reach";
    // With the creature facing +z, 0.6 ahead is 0.15 past the sphere's centre, well within its
    // radius of 0.75.
    PlacePlayer(0.6f);
    Frames(2);
    EXPECT_TRUE(zone->kill);
}

TEST_F(CreatureTest, ATouchDuringAChaseCatchesInTheSameFrame) {
    SceneObject* body = scene->Find("Player/Body");
    PlacePlayer(kSee);
    Frames(1);
    ASSERT_TRUE(ai->isChasing);
    // The flag is set by hand with the player still about 8 away, so the catch is shown to follow
    // the flag and not the distance.
    ai->killZone->kill = true;
    Frames(1);
    EXPECT_TRUE(ai->isKilling);
    EXPECT_FALSE(ai->isChasing);
    EXPECT_FALSE(FirstPersonController::canMove);
    EXPECT_FALSE(FirstPersonController::canLook);
    EXPECT_FALSE(scene->Find("Player/TouchControls")->ActiveSelf());
    // The body now hangs under the arm target, so lifting that target carries the player's model
    // along.
    EXPECT_EQ(body->Parent(), scene->Find("Creature/ArmTarget"));
    EXPECT_FLOAT_EQ(AgentSpeed(), 0.0f);
    EXPECT_EQ(Sounds("Voice", "oneshot", "creature_kill_cry"), 1);
    EXPECT_EQ(Sounds("Feedback", "oneshot", "stinger_kill"), 1);
    EXPECT_EQ(Sounds("PlayerVoice", "oneshot", "voice_death"), 1);
}

TEST_F(CreatureTest, AnEarlierTouchCatchesAtTheFirstVisibleChaseFrame) {
    for (const bool invisible : {false, true}) {
        SCOPED_TRACE(invisible ? "touched while invisible" : "touched while patrolling");
        Load(kLevel);
        // The flag is not cleared by a patrol or by invisibility: it waits until a visible chase
        // begins, and then that same frame both sees the player and makes the catch.
        ai->killZone->kill = true;
        SetInvisible(invisible);
        // Each case keeps exactly one reason not to chase: within sight but invisible, or visible
        // but 30 away.
        PlacePlayer(invisible ? kSee : 30.0f);
        Frames(5);
        EXPECT_FALSE(ai->isKilling);
        SetInvisible(false);
        PlacePlayer(kSee);  // far from the reach, but chased
        Frames(1);
        EXPECT_TRUE(ai->isKilling);
    }
}

TEST_F(CreatureTest, TheDeathScreenComesUpSevenTenthsOfASecondAfterTheCatchWithItsClipOnce) {
    PlacePlayer(kSee);
    Frames(1);
    ai->killZone->kill = true;
    Frames(1);
    ASSERT_TRUE(ai->isKilling);
    HeadLookManager* look = creature->GetComponent<HeadLookManager>();
    AimConstraint* head = look->head;
    ExpectNear(head->offset, {0.0f, 31.6f, 0.0f});
    EXPECT_FLOAT_EQ(head->minLimit, -60.0f);
    EXPECT_FLOAT_EQ(head->maxLimit, -53.0f);

    // 0.7 s is 35 frames of 0.02 s; the checks sit at 34 and 36, one frame to either side, so
    // rounding in the summed time cannot tip them.
    Frames(34);  // 0.68 s after the catch
    EXPECT_FALSE(ScreenShown());
    ExpectNear(head->offset, {0.0f, 31.6f, 0.0f});
    Frames(2);  // 0.72 s: the first lift step has run
    EXPECT_TRUE(ScreenShown());
    ExpectNear(head->offset, {-23.4f, 78.4f, 0.0f});
    Seconds(1.0);
    EXPECT_EQ(Sounds("Feedback", "oneshot", "death_sting"), 1);
    EXPECT_FLOAT_EQ(ai->headRig->weight, 1.0f);
    EXPECT_GT(ai->chainIKRig->weight, 0.0f);
    EXPECT_GT(scene->Find("Creature/ArmTarget")->GetTransform().LocalPosition().y, 1.6f)
        << "lifting the player";
}

TEST_F(CreatureTest, TheCatchTurnsCameraAndBodyATenthOfTheWayEachPhysicsTick) {
    // A view of its own, so that the body's turn does not carry it along.
    SceneObject* view = scene->CreateObject("View");
    view->GetTransform().SetPosition({62.0f, 1.6f, 3.0f});
    ai->cameraPlayer = view;
    PlacePlayer(3.0f);
    player->GetTransform().SetRotation(Quat::Euler(0.0f, 120.0f, 0.0f));
    ai->isKilling = true;
    const Vec3 headAt = ai->head->GetTransform().Position();
    // Both turns share one goal, the rotation from the view to the head. Each tick closes a tenth
    // of what is left, so a gap of 50 degrees is 45 after one frame; the angles must be taken
    // before that frame.
    const Quat toward = Quat::LookRotation(headAt - view->GetTransform().Position(), Vec3::Up());
    const float viewBefore = Angle(view->GetTransform().Rotation(), toward);
    const float bodyBefore = Angle(player->GetTransform().Rotation(), toward);
    Frames(1);
    EXPECT_NEAR(Angle(view->GetTransform().Rotation(), toward), 0.9f * viewBefore, 0.05f);
    EXPECT_NEAR(Angle(player->GetTransform().Rotation(), toward), 0.9f * bodyBefore, 0.05f);
}

TEST_F(CreatureTest, AfterWaypointOneTheNextIsZeroOrTwo) {
    std::set<int> seen;
    for (int stop = 0; stop < 12; ++stop) {
        // Puts the creature back on waypoint 1 for each round, so all 12 picks start from the same
        // place.
        ai->currentIndex = 1;
        ai->destination = ai->waypoints[1]->GetTransform().Position();
        creature->GetTransform().SetPosition(ai->destination);
        Frames(1);  // the patrol step makes 1 the waypoint to leave, the arrival step stops there
        ASSERT_FALSE(ai->canPatrol);
        ASSERT_EQ(ai->lastIndex, 1);
        // Away from the stop at once, so that one wait runs (each frame within reach starts another).
        creature->GetTransform().SetPosition({60.0f, 0.0f, 0.0f});
        Seconds(2.1);  // past maxTime
        ASSERT_TRUE(ai->canPatrol);
        EXPECT_NE(ai->currentIndex, 1);
        seen.insert(ai->currentIndex);
        ExpectNear(ai->destination,
                   ai->waypoints[static_cast<std::size_t>(ai->currentIndex)]->GetTransform().Position());
    }
    // If the two picks are equally likely, 12 rounds miss one of them about once in 2048 runs.
    EXPECT_EQ(seen, (std::set<int>{0, 2}));
}

TEST_F(CreatureTest, WithOneWaypointItKeepsItsTargetAndSaysSoOnce) {
    std::vector<std::string> warnings;
    const int sink = Log::AddSink([&warnings](Log::Level level, std::string_view m) {
        if (level == Log::Level::Warning) warnings.emplace_back(m);
    });
    std::string level = kLevel;
    const std::string three = R"("#Waypoints/W0", "#Waypoints/W1", "#Waypoints/W2")";
    level.replace(level.find(three), three.size(), R"("#Waypoints/W1")");
    // SetUp has already loaded the three-waypoint level; this Load replaces it while the sink
    // listens, so warnings from loading or from any stop are counted.
    Load(level);
    const Vec3 target = scene->Find("Waypoints/W1")->GetTransform().Position();
    for (int stop = 0; stop < 3; ++stop) {
        creature->GetTransform().SetPosition(target);
        Frames(1);
        ASSERT_FALSE(ai->canPatrol);
        creature->GetTransform().SetPosition({60.0f, 0.0f, 0.0f});
        Seconds(2.1);
        EXPECT_TRUE(ai->canPatrol) << "the wait still ends";
        EXPECT_EQ(ai->currentIndex, 0);
        ExpectNear(ai->destination, target);
    }
    Log::RemoveSink(sink);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("has 1 waypoints"), std::string::npos) << warnings[0];
}

TEST_F(CreatureTest, TheOpenExitDoorStopsTheCreatureInTheSameFrameForGood) {
    PlacePlayer(kSee);
    Frames(1);
    ASSERT_TRUE(ai->isChasing);
    // The Tracker's component is switched off in the level and serves here only as the holder of
    // this flag.
    scene->Find("Tracker")->GetComponent<PlayerRaycast>()->isOpenTheExitDoor = true;
    Frames(1);
    EXPECT_FLOAT_EQ(AgentSpeed(), 0.0f);
    EXPECT_FALSE(Walking());
    // During a chase this flag would bring the catch in the next frame; after the open door it
    // does nothing in 150 frames.
    ai->killZone->kill = true;
    Seconds(3.0);
    EXPECT_FALSE(ai->isKilling);
    EXPECT_FLOAT_EQ(AgentSpeed(), 0.0f);
}

TEST_F(CreatureTest, AnInvisiblePlayerIsIgnoredAndAChaseHoldsItsLastAim) {
    SetInvisible(true);
    // 2 is within both sight and closeness, so only invisibility keeps the chase from starting.
    PlacePlayer(2.0f);
    Frames(5);
    EXPECT_FALSE(ai->isChasing);
    EXPECT_TRUE(ai->canShake) << "the closeness step still runs on patrol";
    SetInvisible(false);
    Frames(1);
    ASSERT_TRUE(ai->isChasing);
    SetInvisible(true);
    // 40 is far past the escape distance of 14; a visible player there would end the chase in one
    // frame.
    PlacePlayer(40.0f);
    Frames(5);
    EXPECT_TRUE(ai->isChasing) << "neither gives up nor re-aims";
    EXPECT_FLOAT_EQ(AgentSpeed(), 3.0f);
}

TEST_F(CreatureTest, ThePauseHoldsTheCreatureStillUntilRest) {
    // PauseAI acts at once: speed and animation are read before any frame runs.
    ai->PauseAI();
    EXPECT_FLOAT_EQ(AgentSpeed(), 0.0f);
    EXPECT_FALSE(Walking());
    PlacePlayer(kSee);
    Seconds(1.0);
    EXPECT_FALSE(ai->isChasing) << "a paused creature sees nothing";
    EXPECT_FLOAT_EQ(AgentSpeed(), 0.0f);
    PlacePlayer(40.0f);
    ai->RestAI();
    EXPECT_FLOAT_EQ(AgentSpeed(), 1.5f) << "patrolling again";
    EXPECT_TRUE(Walking());

    PlacePlayer(kSee);
    Frames(1);
    ASSERT_TRUE(ai->isChasing);
    ai->PauseAI();
    // RestAI brings back walking only for a patrol. During a chase it leaves the speed at 0, and
    // the next frame's chase step sets it to 3.
    ai->RestAI();
    EXPECT_FLOAT_EQ(AgentSpeed(), 0.0f) << "not patrolling: it stands until its next step";
    EXPECT_FALSE(Walking());
    Frames(1);
    EXPECT_FLOAT_EQ(AgentSpeed(), 3.0f);
}

TEST_F(CreatureTest, ShakesReachThePlayerOnlyWhileTheCreatureIsClose) {
    auto* animations = creature->GetComponent<NpcAnimations>();
    ai->seeDistance = 0.0f;
    PlacePlayer(kShake + 1.0f);
    Frames(1);
    // Called by hand; it passes the shake on only if the creature counts as close, which the frame
    // before has just decided.
    animations->ShakePlayerCam();
    EXPECT_FALSE(fpc->shakeOnce);
    PlacePlayer(kShake);
    Frames(1);
    EXPECT_EQ(Sounds("Feedback", "oneshot", "stinger_close"), 1);
    EXPECT_EQ(ai->breathPlayer->Clip()->Name(), "breath_scared");
    animations->ShakePlayerCam();
    EXPECT_TRUE(fpc->shakeOnce);
    // The waypoints all lie towards +z, where the player stands, so the patrol's steps bring the
    // creature closer and closeness does not lapse.
    Frames(3);
    EXPECT_EQ(Sounds("Feedback", "oneshot", "stinger_close"), 1) << "once while it stays close";
}

TEST_F(CreatureTest, TheGaitPicksTheCameraNoiseOnlyWhileTheCreatureDoesNotShake) {
    // Lifts the hold that Load left in place, so that the move input set below reaches the player.
    PlayerControl::ReleaseAll();
    ai->seeDistance = 0.0f;  // closeness without a chase
    FollowCamera* camera = fpc->cmv;
    auto* input = player->GetComponent<PlayerInputs>();
    input->move = {0.0f, 1.0f};
    PlacePlayer(40.0f);
    Frames(2);
    EXPECT_EQ(camera->noiseProfile, fpc->walkSettings);
    // The input is cleared before the shake so that the check covers the standing case, where the
    // creature is close and the shake profile must hold.
    input->move = {};
    PlacePlayer(2.0f);
    Frames(1);
    ASSERT_TRUE(ai->canShake);
    fpc->Shake();
    Frames(2);
    EXPECT_EQ(camera->noiseProfile, fpc->shakeSettings) << "standing still does not end the shake";
    input->move = {0.0f, 1.0f};
    // Distance ends closeness, and only then may the walking gait put its own noise back.
    PlacePlayer(40.0f);
    Frames(2);
    EXPECT_EQ(camera->noiseProfile, fpc->walkSettings) << "far again";
}

// The comfort setting at 0 leaves the camera on its target through the chase and the close shakes;
// at 1 the same chase moves it.
TEST_F(CreatureTest, ShakeIntensityZeroKeepsTheCameraStillThroughAChase) {
    FollowCamera* camera = fpc->cmv;
    ASSERT_TRUE(camera && camera->follow);
    for (const float intensity : {0.0f, 1.0f}) {
        SCOPED_TRACE("shake " + std::to_string(intensity));
        Load(kLevel);
        // Load built a new scene, so the camera fetched before it belongs to the old one.
        camera = fpc->cmv;
        engine.Context().Get<CameraShake>().intensity = intensity;
        // 7 is within sight and starts the chase; 4 below is within the shake distance.
        PlacePlayer(kSee - 1.0f);
        Frames(2);
        ASSERT_TRUE(ai->isChasing);
        PlacePlayer(kShake - 1.0f);
        Frames(1);
        ASSERT_TRUE(ai->canShake);
        creature->GetComponent<NpcAnimations>()->ShakePlayerCam();
        ASSERT_TRUE(fpc->shakeOnce);
        float largest = 0.0f;
        for (int i = 0; i < 50; ++i) {
            Frames(1);
            const Transform& target = camera->follow->GetTransform();
            const Transform& view = camera->GetTransform();
            // Keeps the largest offset in position or direction over 50 frames, so a pure turn
            // counts as well as a shift, and one frame in which the shake crosses zero does not
            // hide it.
            largest = std::max({largest, (view.Position() - target.Position()).Length(),
                                (view.Forward() - target.Forward()).Length()});
        }
        if (intensity == 0.0f)
            EXPECT_LT(largest, 1e-5f) << "the view sits exactly on its target";
        else
            EXPECT_GT(largest, 1e-3f) << "the shake moves the view";
    }
}

TEST_F(CreatureTest, AMissingLinkIsNamedOnceAndTheCreatureStaysStill) {
    std::vector<std::string> errors;
    const int sink = Log::AddSink([&errors](Log::Level level, std::string_view m) {
        if (level == Log::Level::Error) errors.emplace_back(m);
    });
    std::string level = kLevel;
    const std::string link = R"("raycast": "#Tracker:PlayerRaycast",)";
    // The erased piece includes its trailing comma, so the JSON stays valid and only the link is
    // gone.
    level.erase(level.find(link), link.size());
    Load(level);
    PlacePlayer(kSee);
    Seconds(1.0);
    Log::RemoveSink(sink);
    EXPECT_FALSE(ai->Enabled());
    EXPECT_FALSE(ai->isChasing);
    // The component is off after its report, so the 50 frames run above add no second error.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "NpcAI on Creature: not linked: raycast; it stays switched off");
}

TEST_F(CreatureTest, TheOverlayPanelShowsStateTargetAndSight) {
    // A new panel for each call, so lines from an earlier state cannot mix with the current ones.
    const auto lines = [&] {
        OverlayPanel panel("creature");
        ai->OnOverlayPanel(panel);
        return panel.Lines();
    };
    std::vector<std::string> shown = lines();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], "state patrolling");
    // rfind from position 0 tests only the start of the line, because the coordinates after the
    // bracket vary.
    EXPECT_EQ(shown[1].rfind("target waypoint " + std::to_string(ai->currentIndex) + " at (", 0), 0u)
        << shown[1];
    PlacePlayer(kSee);
    Frames(1);
    shown = lines();
    EXPECT_EQ(shown[0], "state chasing");
    EXPECT_EQ(shown[1].rfind("target player at (", 0), 0u) << shown[1];
    // One chase frame at 3 units a second closes at most 0.06, so the distance shows as 8.0 or
    // 7.9; the dots in the pattern match the decimal points.
    EXPECT_THAT(shown[2],
                ::testing::MatchesRegex("sight 8.0 m, player at [78].[0-9] m, escapes past 14.0 m"));
    // The pause shows at once, with no frame between, and goes ahead of the chase that was
    // running.
    ai->PauseAI();
    EXPECT_EQ(lines()[0], "state paused");
}

}  // namespace
}  // namespace nc::test
