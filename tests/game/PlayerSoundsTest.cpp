// The player's footsteps, landings and breathing on a small floor of tagged surfaces.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/QualitySettings.h"
#include "engine/setup/EngineBuilder.h"
#include "game/player/BreathManager.h"
#include "game/player/CharacterFootSteps.h"

#include "GameFixtures.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace nc::test {

// Drives the player's mover as a controller would: a set horizontal speed and a push to the ground.
class TestWalker : public Component {
    NC_COMPONENT_BODY(TestWalker)
public:
    // Metres per second. The tests set the horizontal part, and Tick adds the downward push.
    NC_FIELD(Vec3, velocity){0.0f, 0.0f, 0.0f};
    // The push is a steady 3 m/s with no acceleration, which makes falls easy to work out: 0.05 m
    // in a frame at 60 a second, so a drop of 1.5 m takes half a second. Move takes a
    // displacement, hence the multiplication by the frame's time.
    void Tick() override {
        const float dt = Context().time.deltaTime;
        GetComponent<CharacterMover>()->Move((velocity + Vec3{0.0f, -3.0f, 0.0f}) * dt);
    }
};
// Registered so that the scene text can name the type like the game's own components.
NC_COMPONENT(TestWalker)

namespace {

// Carpet for 20 m north of the start, then a surface no layer names; steps on carpet and wood.
const char* kLevel = R"({"name": "floors", "objects": [
  {"name": "Carpet", "tag": "carpet", "position": [0, -0.05, 10], "components": [{"type": "BoxCollider", "size": [4, 0.1, 20]}]},
  {"name": "Strange", "tag": "marble", "position": [0, -0.05, 30], "components": [{"type": "BoxCollider", "size": [4, 0.1, 20]}]},
  {"name": "Player", "layer": 8, "position": [0, 0, 1], "components": [
    {"type": "CharacterMover", "height": 1.8, "radius": 0.35, "center": [0, 0.9, 0]},
    {"type": "TestWalker"},
    {"type": "SoundSource"},
    {"type": "FootStepManager", "layers": [
      {"layerTag": "carpet", "footstepsSounds": ["sounds/footstep_carpet1.ogg", "sounds/footstep_carpet2.ogg", "sounds/footstep_carpet3.ogg"]},
      {"layerTag": "wood", "footstepsSounds": []}]},
    {"type": "CharacterFootSteps", "triggeredBy": "TRAVELED_DISTANCE", "characterController": "#Player",
     "audioSource": "#Player", "footStepManager": "#Player", "groundLayers": [0]},
    {"type": "BreathManager", "brethSrc": "#Player/Breath", "breathNormaleClip": "sounds/breath_calm.ogg",
     "breathScaryClip": "sounds/breath_scared.ogg"}],
   "children": [{"name": "Breath", "components": [{"type": "SoundSource", "loop": true}]}]}
]})";

// Observes the sounds through the engine's trace, so the modules hold physics and no audio. Run
// moves time forward, and OneShots empties the trace as it reads it.
class PlayerSoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.Context().trace.OpenStream(&trace);
        std::string error;
        ASSERT_TRUE(SetSceneFromText(engine, kLevel, error)) << error;
        player = engine.ActiveScene()->Find("Player");
        walker = player->GetComponent<TestWalker>();
        steps = player->GetComponent<CharacterFootSteps>();
    }
    // Adding 0.5 rounds to the nearest whole frame. Without it a quotient such as 29.9999 would be
    // cut to 29 and the run would fall a frame short.
    void Run(double seconds, double dt = 1.0 / 60.0) {
        for (int i = 0; i < static_cast<int>(seconds / dt + 0.5); ++i) engine.Frame(dt);
    }
    // The game times of the player's one-shots since the last call.
    std::vector<double> OneShots() {
        // Reading also clears the trace, so a call whose result is dropped discards the sounds
        // made so far. The volume range of 0.3 to 0.5 is checked here for each one-shot the tests
        // collect.
        std::vector<double> times;
        std::istringstream lines(trace.str());
        trace.str("");
        for (std::string line; std::getline(lines, line);) {
            const nlohmann::json e = nlohmann::json::parse(line);
            // The event kind is tested first because indexing a const json object with a missing
            // key is undefined, and src and op are read only once the line is known to be a sound.
            // Matching on Player leaves out the breathing, which comes from the source named
            // Breath.
            if (e["ev"] == "sound" && e["src"] == "Player" && e["op"] == "oneshot") {
                times.push_back(e["t"].get<double>());
                EXPECT_GE(e["vol"].get<float>(), 0.3f);
                EXPECT_LE(e["vol"].get<float>(), 0.5f);
            }
        }
        return times;
    }

    Engine engine{NC_SOURCE_DIR "/content"};
    std::unique_ptr<EngineModules> modules = EngineBuilder().Physics().Build(engine);
    std::ostringstream trace;
    SceneObject* player = nullptr;
    TestWalker* walker = nullptr;
    CharacterFootSteps* steps = nullptr;
};

// The one sound is the landing. Steps are driven by distance travelled, and a player pushed
// straight down covers none.
TEST_F(PlayerSoundsTest, TheFirstProbeThatFindsGroundLandsOnceThenStandingStillIsSilent) {
    Run(1.0);
    EXPECT_EQ(OneShots().size(), 1u);
    EXPECT_TRUE(steps->isGrounded);
    EXPECT_EQ(steps->tagSurface, "carpet");
    EXPECT_FLOAT_EQ(steps->stepCycleProgress, 0.0f) << "standing still makes no progress";
}

// Both pairs describe the same distance: 4 m/s for 0.45 s and 8 m/s for 0.225 s are each 1.8 m. In
// 1.5 s the walk covers 6 m, enough for steps at 1.8, 3.6 and 5.4 m, just the three demanded
// below. The sprint covers 12 m and ends at z = 13, still on the carpet that reaches to 20.
TEST_F(PlayerSoundsTest, StepsComeEveryDistanceBetweenStepsAtWalkAndSprintSpeeds) {
    for (auto [speed, interval] : {std::pair{4.0f, 0.45}, std::pair{8.0f, 0.225}}) {
        player->GetComponent<CharacterMover>()->Warp({0.0f, 0.0f, 1.0f});
        walker->velocity = {};
        // Lets the player settle, after which the landing sound is thrown away and the step cycle
        // set to zero, so each speed starts from the same point.
        Run(0.5);
        OneShots();
        steps->stepCycleProgress = 0.0f;
        walker->velocity = {0.0f, 0.0f, speed};
        Run(1.5);
        const std::vector<double> times = OneShots();
        ASSERT_GE(times.size(), 3u) << speed;
        // Steps can fall only on frames, so an interval may be off by one frame's length.
        for (std::size_t i = 1; i < times.size(); ++i)
            EXPECT_NEAR(times[i] - times[i - 1], interval, 1.0 / 60.0 + 1e-6) << speed;
    }
}

// At 3 m/s the player has fallen 0.6 m of the 1.5 m after 0.2 s and is still airborne. The
// following second is more than enough to land.
TEST_F(PlayerSoundsTest, LeavingTheGroundAndLandingPlaysOneLanding) {
    Run(0.5);
    OneShots();
    player->GetComponent<CharacterMover>()->Warp({0.0f, 1.5f, 1.0f});
    Run(0.2);
    EXPECT_FALSE(steps->isGrounded);
    EXPECT_EQ(steps->tagSurface, "carpet") << "kept while airborne";
    Run(1.0);
    EXPECT_TRUE(steps->isGrounded);
    EXPECT_EQ(OneShots().size(), 1u);
}

// The marble runs from z = 20 to 40, and two seconds at 4 m/s take the player from 30 to at most
// 38, so it stays on it. No frames are run before the warp, since a landing on the carpet would
// show up among the one-shots.
TEST_F(PlayerSoundsTest, ASurfaceNoLayerNamesIsSilentUnderfootAndOnLanding) {
    player->GetComponent<CharacterMover>()->Warp({0.0f, 1.0f, 30.0f});
    walker->velocity = {0.0f, 0.0f, 4.0f};
    Run(2.0);
    EXPECT_EQ(steps->tagSurface, "marble");
    EXPECT_TRUE(OneShots().empty());
}

// The picks are random, so the counts get a tolerance. For independent, even picks the standard
// deviation is about 26, which puts the allowed 100 nearly four deviations out. Wood is a known
// layer with no clips, while the last two tags match no layer; all three give null.
TEST_F(PlayerSoundsTest, EveryClipOfASurfaceIsPickedAboutEquallyAndAnEmptyListOrUnknownTagGivesNone) {
    auto* manager = player->GetComponent<FootStepManager>();
    std::map<std::string, int> picks;
    for (int i = 0; i < 3000; ++i) ++picks[manager->AudioClipsSurface("carpet")->Path()];
    ASSERT_EQ(picks.size(), 3u);
    for (const auto& [clip, count] : picks) EXPECT_NEAR(count, 1000, 100) << clip;
    EXPECT_EQ(manager->AudioClipsSurface("wood"), nullptr);
    EXPECT_EQ(manager->AudioClipsSurface("Carpet"), nullptr) << "tags match exactly";
    EXPECT_EQ(manager->AudioClipsSurface(""), nullptr);
}

// The two breaths share one source, so each switch has to set both the clip and the volume: 1 for
// scared, 0.02 for calm.
TEST_F(PlayerSoundsTest, ScaredBreathThenNormalRestartsTheCalmLoopQuietly) {
    auto* breath = player->GetComponent<BreathManager>();
    SoundSource* source = breath->brethSrc;
    breath->BreathScary();
    EXPECT_EQ(source->Clip(), breath->breathScaryClip);
    EXPECT_FLOAT_EQ(source->volume, 1.0f);
    breath->BreathNormale();
    EXPECT_EQ(source->Clip(), breath->breathNormaleClip);
    EXPECT_FLOAT_EQ(source->volume, 0.02f);
    // The clip field alone could change without a restart, so the play event in the trace is what
    // proves the calm loop was started again.
    EXPECT_NE(trace.str().find(R"("clip":"breath_calm","op":"play","src":"Breath","vol":0.02)"),
              std::string::npos)
        << "played from its start: " << trace.str();
}

// The component is added in code to a bare object, leaving its links empty. Stepping by distance
// is chosen because the third message concerns that mode.
TEST(CharacterFootStepsStartTest, MissingLinksAreWarnedOfAtStartAndTheComponentRunsOn) {
    Log::SetStderrEnabled(false);
    std::vector<std::string> logged;
    // The sink writes into a local vector by reference, so it is removed before the vector goes
    // out of scope.
    const int sink = Log::AddSink([&](Log::Level, std::string_view m) { logged.emplace_back(m); });
    Engine engine{NC_SOURCE_DIR "/content"};
    auto scene = std::make_unique<Scene>(engine.Context(), "bare", 0);
    auto* steps = scene->CreateObject("Player")->AddComponent<CharacterFootSteps>();
    steps->triggeredBy = TriggeredBy::TRAVELED_DISTANCE;
    engine.SetScene(std::move(scene));
    engine.Frame(1.0 / 60.0);
    // Played with no source and no manager: it has to return quietly, and another frame has to
    // pass the same way.
    steps->PlayFootstep();
    engine.Frame(1.0 / 60.0);
    Log::RemoveSink(sink);
    Log::SetStderrEnabled(true);
    // The whole list is compared, so a warning repeated by the second frame or by PlayFootstep
    // would fail as surely as a missing one.
    EXPECT_EQ(logged, (std::vector<std::string>{
                          "Audio Source not attached", "FootStepsManager not attached",
                          "Character Controller not attached: steps by travelled distance need the player's "
                          "character mover, or no footstep can be played"}));
}

// Each case is a bad value for the layers field, together with the end of the message it should
// give. The message leads from the element's index down to the key or path at fault.
TEST(FootStepLayerDataTest, BadLayersAreLoadErrorsNamingWhatIsWrong) {
    const struct {
        const char* layers;
        const char* error;
    } cases[] = {
        {R"(["carpet"])",
         "[0]: got the string 'carpet' (expected an object with layerTag and footstepsSounds)"},
        {R"([{"layerTag": "wood", "sounds": []}])",
         "[0]: unknown key 'sounds' (expected layerTag or footstepsSounds)"},
        {R"([{"layerTag": 3}])", "[0]: layerTag: got 3 (expected a string)"},
        {R"([{"layerTag": "tile", "footstepsSounds": ["../x.ogg"]}])",
         "[0]: footstepsSounds: [0]: asset path '../x.ogg' must stay inside content/ (no '..') (expected a "
         "path "
         "relative to content/, with '/' between its parts)"},
    };
    for (const auto& c : cases) {
        // The value is spliced into the second line of the text after 50 characters, 12 of
        // indentation and 38 of JSON, so it begins at column 51. That is the 2:51 expected below,
        // and changing the indentation inside this literal would move it.
        const std::string text = std::string(R"({"name": "bad", "objects": [{"name": "Steps", "components": [
            {"type": "FootStepManager", "layers": )") +
                                 c.layers + "}]}]}";
        SceneData data;
        std::string error;
        EXPECT_FALSE(ParseSceneText(NC_SOURCE_DIR "/content", "scenes/bad.json", text, data, error))
            << c.layers;
        EXPECT_EQ(
            error,
            std::string("scenes/bad.json:2:51: object Steps: component FootStepManager: field layers: ") +
                c.error);
    }
}

// The game's own player on the bedroom's floor: the first step there is a wood one.
TEST(BedroomFloorTest, ThePlayerPrefabLandsOnTheBedroomsWoodenFloor) {
    // Uses the real scene file, so the floor's tag comes from the game's content and not from a
    // copy in the test. The player is added with the options prefab its settings link points to.
    std::ifstream file(NC_SOURCE_DIR "/content/scenes/bedroom.json");
    nlohmann::json level = nlohmann::json::parse(file);
    level["objects"].push_back(nlohmann::json::parse(R"({"prefab": "prefabs/player.json", "name": "Player",
        "overrides": {":FirstPersonController": {"settingsManager": "#GameOptions:GameSettingsManager"}}})"));
    level["objects"].push_back(
        nlohmann::json::parse(R"({"prefab": "prefabs/ui/game_options.json", "name": "GameOptions"})"));
    const std::filesystem::path folder = std::filesystem::path(NC_TEST_TMP) / "bedroom-floor-prefs";
    // Cleared so that settings saved by an earlier run do not affect this one.
    std::filesystem::remove_all(folder);
    // Declared before the engine, so it is destroyed after the engine whose context points to it.
    Prefs prefs(folder);
    Engine engine{NC_SOURCE_DIR "/content"};
    const auto modules = EngineBuilder().Physics().Build(engine);
    QualitySettings quality;
    engine.Context().Provide<Prefs>(&prefs);
    engine.Context().Provide<QualitySettings>(&quality);
    std::ostringstream trace;
    engine.Context().trace.OpenStream(&trace);
    SceneData data;
    std::string error;
    ASSERT_TRUE(ParseSceneText(NC_SOURCE_DIR "/content", "scenes/bedroom.json", level.dump(), data, error))
        << error;
    std::unique_ptr<Scene> scene = InstantiateScene(engine.Context(), data, error);
    ASSERT_TRUE(scene) << error;
    scene->EndLoad();
    engine.SetScene(std::move(scene));
    // Half a second for the player to settle and for a ground probe to find the floor.
    for (int i = 0; i < 30; ++i) engine.Frame(1.0 / 60.0);
    EXPECT_EQ(engine.ActiveScene()->Find("Player")->GetComponent<CharacterFootSteps>()->tagSurface, "wood");
    // The clip name is left without its closing quote, so any of the clips that begin with
    // footstep_wood will match.
    EXPECT_NE(trace.str().find(R"("clip":"footstep_wood)"), std::string::npos) << trace.str();
}

}  // namespace
}  // namespace nc::test
