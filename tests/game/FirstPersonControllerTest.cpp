// The first-person controller on the game's own player prefab, standing on a floor.
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/setup/EngineBuilder.h"
#include "engine/ui/Slider.h"
#include "game/player/CharacterFootSteps.h"
#include "game/player/FirstPersonController.h"

#include "tests/VecExpect.h"

#include "GameFixtures.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include <unistd.h>

namespace nc::test {
namespace {

namespace fs = std::filesystem;

// Drives the player prefab through whole engine frames and checks what the controller does with
// its inputs. The fixture loads this scene with empty preferences and lets the body settle; each
// case then writes PlayerInputs fields or controller settings, runs a span of frames and reads
// back positions, controller fields and the animator. Footstep timing comes from the engine's
// trace, which the fixture collects in a string stream. Inputs stay as written until a case
// changes them, so the order of writes and runs matters throughout.
const char* kLevel = R"({"name": "floor", "objects": [
  {"name": "Floor", "tag": "carpet", "position": [0, -0.05, 0], "components": [{"type": "BoxCollider", "size": [60, 0.1, 60]}]},
  {"prefab": "prefabs/player.json", "name": "Player",
   "overrides": {":FirstPersonController": {"settingsManager": "#GameOptions:GameSettingsManager"}}},
  {"prefab": "prefabs/ui/game_options.json", "name": "GameOptions"}
]})";

class FirstPersonControllerTest : public ::testing::Test {
protected:
    // The old folder goes before Prefs opens it, so each case sees a first run. Prefs and the
    // trace are in place before the scene loads, so its components can use them from their first
    // moment. A failed load ends here, and gtest then skips the case body, which would otherwise
    // use null pointers.
    void SetUp() override {
        fs::remove_all(folder);
        prefs = std::make_unique<Prefs>(folder);
        engine.Context().Provide<Prefs>(prefs.get());
        engine.Context().trace.OpenStream(&trace);
        std::string error;
        ASSERT_TRUE(SetSceneFromText(engine, kLevel, error)) << error;
        player = engine.ActiveScene()->Find("Player");
        fpc = player->GetComponent<FirstPersonController>();
        input = player->GetComponent<PlayerInputs>();
        Run(0.5);  // settle onto the floor
    }
    // Adding 0.5 rounds to the nearest whole frame: 0.5 s at 1/60 may divide to 29.999..., which a
    // bare cast would cut to 29. Run(0.05, 0.05) is exactly one frame.
    void Run(double seconds, double dt = 1.0 / 60.0) {
        for (int i = 0; i < static_cast<int>(seconds / dt + 0.5); ++i) engine.Frame(dt);
    }
    Vec3 Position() const { return player->GetTransform().Position(); }
    // The game times of the player's footsteps since the last call.
    std::vector<double> Footsteps() {
        // The trace holds one JSON object a line. The text is copied into the reader before the
        // stream is emptied, so each call uses up what it returns, and a bare call discards the
        // steps so far.
        std::vector<double> times;
        std::istringstream lines(trace.str());
        trace.str("");
        for (std::string line; std::getline(lines, line);) {
            // The object is const, so [] may only name keys that exist. "ev" is therefore tested
            // first, and "src" and "op" are read only on sound lines.
            const nlohmann::json e = nlohmann::json::parse(line);
            if (e["ev"] == "sound" && e["src"] == "Player" && e["op"] == "oneshot")
                times.push_back(e["t"].get<double>());
        }
        return times;
    }
    bool Sprinting() const {
        return player->GetTransform().Find("Body")->Owner().GetComponent<Animator>()->GetBool("IsSprinting");
    }

    // One folder a process: the cases run side by side, each in a process of its own.
    const fs::path folder = fs::path(NC_TEST_TMP) / ("fpc-prefs-" + std::to_string(::getpid()));
    Engine engine{NC_SOURCE_DIR "/content"};
    std::unique_ptr<Prefs> prefs;
    // Declared after the engine because members are initialised in order and Build needs the
    // finished engine.
    std::unique_ptr<EngineModules> modules = EngineBuilder().Physics().Animation().Build(engine);
    std::ostringstream trace;
    SceneObject* player = nullptr;
    FirstPersonController* fpc = nullptr;
    PlayerInputs* input = nullptr;
};

TEST_F(FirstPersonControllerTest, StandingStillOnlyGravityActs) {
    const Vec3 start = Position();
    Run(1.0);
    EXPECT_FLOAT_EQ(fpc->targetSpeed, 0.0f);
    EXPECT_FALSE(Sprinting());
    EXPECT_TRUE(fpc->Grounded);
    ExpectNear(Position(), start, 1e-3f);
    // The expected value is -2.25: the -2 held on the ground plus one frame of gravity, 15 / 60 =
    // 0.25. After 60 frames it would be far lower if the pull added up.
    EXPECT_NEAR(fpc->_verticalVelocity, -2.0f - 15.0f / 60.0f, 1e-4f) << "held to the ground, not falling";
}

TEST_F(FirstPersonControllerTest, SprintWithoutMoveInputRunsStraightAheadAndHidesTheStick) {
    const Vec3 start = Position();
    input->sprint = true;
    Run(1.0);
    // The move input is zero here, so the whole distance comes from the sprint itself, along +Z,
    // the way the player faces.
    EXPECT_NEAR(Position().z - start.z, 8.0f, 0.15f);
    EXPECT_NEAR(Position().x - start.x, 0.0f, 1e-3f);
    EXPECT_TRUE(Sprinting());
    EXPECT_FALSE(engine.ActiveScene()->Find("Player/TouchControls/MoveStick")->ActiveSelf());
    // Both objects hang under CameraRootParent, so their local positions can be compared directly.
    ExpectNear(
        engine.ActiveScene()->Find("Player/CameraRootParent/CameraRoot")->GetTransform().LocalPosition(),
        engine.ActiveScene()
            ->Find("Player/CameraRootParent/CameraRootSprint")
            ->GetTransform()
            .LocalPosition());
    input->sprint = false;
    Run(0.1);
    EXPECT_TRUE(engine.ActiveScene()->Find("Player/TouchControls/MoveStick")->ActiveSelf());
}

TEST_F(FirstPersonControllerTest, DiagonalKeyboardWalkIsAsFastAsStraight) {
    // The distance includes the slowing down after the input is let go, and the half second at
    // rest lets the next walk start from standing too. Height is left out of the length.
    auto walk = [&](Vec2 move) {
        const Vec3 start = Position();
        input->move = move;
        Run(2.0);
        input->move = {};
        Run(0.5);
        const Vec3 d = Position() - start;
        return std::sqrt(d.x * d.x + d.z * d.z);
    };
    const float straight = walk({0.0f, 1.0f});
    // The input (1, 1) is 1.41 long. Used unscaled, it would carry the player about 1.41 times as
    // far.
    EXPECT_NEAR(walk({1.0f, 1.0f}), straight, 1e-3f);
    // Without this, two walks that never moved would pass as equal.
    EXPECT_GT(straight, 7.0f);
}

// A sprint moves the body twice a frame (straight ahead, then by the move input), so the steps
// must follow the ground covered rather than the latest of those moves.
TEST_F(FirstPersonControllerTest, FootstepsFollowTheGroundTheBodyCovers) {
    const struct {
        const char* gait;
        Vec2 move;
        bool sprint;
    } gaits[] = {
        {"walk", {0.0f, 1.0f}, false}, {"sprint alone", {}, true}, {"sprint and walk", {0.0f, 1.0f}, true}};
    for (const auto& g : gaits) {
        SCOPED_TRACE(g.gait);
        input->move = {};
        input->sprint = false;
        // The floor reaches 30 m each way from the origin, so starting at z -25 leaves 55 m ahead
        // for the run. The inputs are cleared first so that the last gait does not carry on
        // through the warp.
        player->GetComponent<CharacterMover>()->Warp({0.0f, 0.0f, -25.0f});
        input->move = g.move;
        input->sprint = g.sprint;
        Run(0.5);  // up to speed
        // Drops the steps made while speeding up, whose spacing in time is uneven.
        Footsteps();
        const Vec3 start = Position();
        Run(1.5);
        const float speed = (Position() - start).Length() / 1.5f;
        const std::vector<double> times = Footsteps();
        // Three steps give two gaps to measure. With fewer than two the loop below would check
        // nothing.
        EXPECT_GE(times.size(), 3u) << "at " << speed << " m/s";
        const double interval = player->GetComponent<CharacterFootSteps>()->distanceBetweenSteps / speed;
        // A step can only sound on a frame, so a gap may be off by one frame's length.
        for (std::size_t i = 1; i < times.size(); ++i)
            EXPECT_NEAR(times[i] - times[i - 1], interval, 1.0 / 60.0 + 1e-6) << "at " << speed << " m/s";
    }
}

TEST_F(FirstPersonControllerTest, SpeedSnapsNearTheTargetAndStepsInThousandthsTiesToEven) {
    // From standing, one frame of 0.05 s at rate 10 goes half way: MoveSpeed 0.205 gives 102.5
    // thousandths (to 102), 0.207 gives 103.5 (to 104).
    for (auto [moveSpeed, expected] : {std::pair{0.205f, 0.102f}, std::pair{0.207f, 0.104f}}) {
        // Each pass stops for half a second first, so the single long frame starts from speed 0.
        // Rounding halves up would turn 102.5 into 103 and fail the first pair; cutting off would
        // turn 103.5 into 103 and fail the second.
        fpc->MoveSpeed = moveSpeed;
        input->move = {};
        Run(0.5);
        input->move = {0.0f, 1.0f};
        Run(0.05, 0.05);
        EXPECT_FLOAT_EQ(fpc->_speed, expected) << moveSpeed;
    }
    // The forward input from the last pass is still held, so only the target speed changes.
    fpc->MoveSpeed = 4.0f;
    Run(2.0);
    EXPECT_FLOAT_EQ(fpc->_speed, 4.0f) << "within 0.1 of the target it is the target";
}

TEST_F(FirstPersonControllerTest, TheLookSpeedFollowsTheSensitivityOnTheOptionsPage) {
    EXPECT_FLOAT_EQ(fpc->RotationSpeed, 0.85f) << "a first run's sensitivity of 0.5";
    // 0.5 gives 0.85 and 1.0 gives 1.7, so the look speed is 1.7 times the sensitivity. Moving the
    // slider itself covers the path from the page to the controller.
    engine.ActiveScene()->Find("GameOptions/Page/Sensitivity")->GetComponent<ui::Slider>()->SetValue(1.0f);
    Run(0.1);
    EXPECT_FLOAT_EQ(fpc->RotationSpeed, 1.7f);
}

TEST_F(FirstPersonControllerTest, LookHasAThresholdAClampAndFollowsSensitivity) {
    auto yaw = [&] { return player->GetTransform().EulerAngles().y; };
    // This look is about 0.071 long and must do nothing, while the 0.1 below must already turn the
    // player.
    input->look = {0.05f, 0.05f};
    Run(0.5);
    EXPECT_NEAR(yaw(), 0.0f, 1e-4f) << "below the threshold nothing turns";
    input->look = {0.1f, 0.0f};
    Run(0.5);
    EXPECT_GT(yaw(), 0.0f);
    input->look = {0.0f, 100000.0f};
    Run(0.2);
    EXPECT_FLOAT_EQ(fpc->_cameraTargetPitch, 90.0f);
    input->look = {0.0f, -100000.0f};
    Run(0.2);
    EXPECT_FLOAT_EQ(fpc->_cameraTargetPitch, -90.0f);

    fpc->settingsManager->sensetivityCam = 0.0f;
    input->look = {500.0f, 500.0f};
    // Lets the controller take over the new sensitivity before the yaw is read, so a last turn at
    // the old one does not count.
    Run(0.1);
    const float before = yaw();
    Run(0.5);
    EXPECT_FLOAT_EQ(yaw(), before) << "sensitivity 0 stops all looking";
}

TEST_F(FirstPersonControllerTest, InvertedLookTiltsThePitchTheOtherWay) {
    for (const bool inverted : {false, true}) {
        SCOPED_TRACE(inverted);
        fpc->_cameraTargetPitch = 0.0f;
        input->invertLook = inverted;
        input->LookInput({0.0f, 50.0f});  // a look down, as the mouse or a stick gives it
        Run(0.2);
        EXPECT_EQ(fpc->_cameraTargetPitch > 0.0f, !inverted) << fpc->_cameraTargetPitch;
        // Zero would pass the line above when inverted, as it is not greater than zero either.
        EXPECT_NE(fpc->_cameraTargetPitch, 0.0f);
    }
}

TEST_F(FirstPersonControllerTest, FrozenControlStopsMovementAndGravityButNotLook) {
    // canMove is static and outlives the fixture. The listener in FreshStatics.cpp resets the
    // statics at the end of the test, so nothing is restored here.
    FirstPersonController::canMove = false;
    const Vec3 start = Position();
    const float fall = fpc->_verticalVelocity;
    input->move = {0.0f, 1.0f};
    input->look = {200.0f, 0.0f};
    Run(1.0);
    ExpectNear(Position(), start, 1e-5f);
    EXPECT_FLOAT_EQ(fpc->_verticalVelocity, fall);
    EXPECT_GT(player->GetTransform().EulerAngles().y, 1.0f) << "canLook still holds";
}

TEST_F(FirstPersonControllerTest, ShakesNeedSevenTenthsOfASecondBetweenThem) {
    FollowCamera* camera = fpc->cmv;
    fpc->Shake();
    EXPECT_EQ(camera->noiseProfile, fpc->shakeSettings);
    EXPECT_FLOAT_EQ(camera->amplitudeGain, 1.5f);
    Run(0.3);
    // Had this call restarted the shake, it would last until 0.8 s and the check at 0.55 s would
    // still find the shake profile. Had it only restarted the waiting time, the call at 0.8 s
    // would come 0.5 s after it and be refused.
    fpc->Shake();  // ignored: the first is still under way
    Run(0.25);
    EXPECT_EQ(camera->noiseProfile, fpc->idleSettings) << "the first shake ended at 0.5 s";
    Run(0.25);  // 0.8 s after the first
    fpc->Shake();
    EXPECT_EQ(camera->noiseProfile, fpc->shakeSettings) << "a second shake";
}

TEST(ClampAngleTest, WrapsOnceThenClamps) {
    // One turn at most is added or taken away: -400 becomes -40, but -800 only becomes -440 and is
    // clamped to -90. A full wrap would give -80, which lies inside the limits. -100 is within one
    // turn, so it is clamped as it is.
    const struct {
        float angle, expected;
    } cases[] = {{-400.0f, -40.0f}, {400.0f, 40.0f}, {-100.0f, -90.0f},
                 {120.0f, 90.0f},   {45.0f, 45.0f},  {-800.0f, -90.0f}};
    for (auto c : cases)
        EXPECT_FLOAT_EQ(FirstPersonController::ClampAngle(c.angle, -90.0f, 90.0f), c.expected) << c.angle;
}

}  // namespace
}  // namespace nc::test
