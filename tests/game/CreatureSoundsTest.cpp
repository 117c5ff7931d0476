// The creature's breathing chain and footsteps: which clip plays, when, and how loud and high.
#include "engine/anim/AnimationModule.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/setup/EngineBuilder.h"
#include "game/creature/NpcBreathManager.h"
#include "game/creature/NpcFootStep.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace nc::test {
namespace {

struct Played {
    double t = 0.0;
    std::string clip;
};

// Builds a silent mono clip at 48 kHz, so 0.5 s is 24000 zero samples. The length is what matters,
// because the breathing tests work out their gaps from it, and the name is what the trace reports
// back.
std::shared_ptr<SoundClip> Silence(const std::string& name, float seconds) {
    const std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * 48000.0f), 0);
    return SoundClip::FromSamples(name, samples, 1, 48000);
}

// Declaration order carries this fixture: Build needs the engine, and audio refers into modules.
// The destructor body runs before any member is destroyed, so Shutdown still finds the trace
// stream and the modules alive.
class CreatureSoundsTest : public ::testing::Test {
protected:
    CreatureSoundsTest() {
        engine.Context().trace.OpenStream(&trace);
        auto made = std::make_unique<Scene>(engine.Context(), "sounds", 0);
        scene = made.get();
        engine.SetScene(std::move(made));
    }
    ~CreatureSoundsTest() override { engine.Shutdown(); }

    // Sets the clips and the offset before any frame runs on the new component. The object's name,
    // Creature, is also the source name that the tests pass to OneShots.
    NpcBreathManager* Breather(std::vector<std::shared_ptr<SoundClip>> clips, float offset) {
        SceneObject* creature = scene->CreateObject("Creature");
        auto* breath = creature->AddComponent<NpcBreathManager>();
        breath->breathSrc = creature->AddComponent<SoundSource>();
        breath->breathClips = std::move(clips);
        breath->offset = offset;
        return breath;
    }
    void Run(double seconds) {
        // Adding 0.5 rounds to the nearest frame: a quotient such as 59.999 for 1.2 s would
        // otherwise be cut to 59 frames instead of 60.
        for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5); ++i) engine.Frame(kDt);
    }
    std::vector<Played> OneShots(const std::string& src) const {
        std::vector<Played> out;
        std::istringstream lines(trace.str());
        for (std::string line; std::getline(lines, line);) {
            const nlohmann::json e = nlohmann::json::parse(line);
            if (e.value("ev", "") == "sound" && e.value("op", "") == "oneshot" && e.value("src", "") == src)
                out.push_back({e["t"].get<double>(), e["clip"].get<std::string>()});
        }
        return out;
    }

    static constexpr double kDt = 0.02;
    Engine engine{NC_SOURCE_DIR "/content"};
    std::ostringstream trace;
    std::unique_ptr<EngineModules> modules = EngineBuilder().Audio().Animation().Build(engine);
    AudioModule& audio = modules->Audio();
    Scene* scene = nullptr;
};

TEST_F(CreatureSoundsTest, TwoBreathsAlternateStrictly) {
    Breather({Silence("a", 0.3f), Silence("b", 0.3f)}, 0.1f);
    Run(8.0);
    const std::vector<Played> breaths = OneShots("Creature");
    // One breath takes 0.3 s of clip, 0.1 s of offset and one 0.02 s tick, so 8 s holds about 20;
    // the bound of 15 leaves slack.
    ASSERT_GE(breaths.size(), 15u);
    for (std::size_t i = 1; i < breaths.size(); ++i) EXPECT_NE(breaths[i].clip, breaths[i - 1].clip) << i;
}

TEST_F(CreatureSoundsTest, ThreeBreathsNeverRepeatAndVaryTheSource) {
    NpcBreathManager* breath = Breather({Silence("a", 0.2f), Silence("b", 0.2f), Silence("c", 0.2f)}, 0.0f);
    std::set<std::string> clips;
    std::string last;
    for (int i = 0; i < 400; ++i) {
        engine.Frame(kDt);
        EXPECT_GE(breath->breathSrc->volume, 0.8f);
        EXPECT_LE(breath->breathSrc->volume, 1.0f);
        EXPECT_GE(breath->breathSrc->pitch, 0.9f);
        EXPECT_LE(breath->breathSrc->pitch, 1.0f);
    }
    for (const Played& p : OneShots("Creature")) {
        EXPECT_NE(p.clip, last);
        last = p.clip;
        clips.insert(p.clip);
    }
    EXPECT_EQ(clips.size(), 3u);
}

TEST_F(CreatureSoundsTest, TheNextBreathStartsTheFrameAfterTheLengthAndTheOffset) {
    struct Case {
        float offset;
        double gap;  // from one breath to the next: the clip, the offset, then the next tick
    };
    for (const Case c : {Case{0.5f, 2.52}, Case{0.0f, 2.02}}) {
        SCOPED_TRACE(c.offset);
        // Both cases name their creature Creature, so the first one's breaths must leave the trace
        // before the second is measured.
        trace.str("");
        NpcBreathManager* breath = Breather({Silence("a", 2.0f), Silence("b", 2.0f)}, c.offset);
        Run(7.0);
        const std::vector<Played> breaths = OneShots("Creature");
        ASSERT_GE(breaths.size(), 3u);
        for (std::size_t i = 1; i < breaths.size(); ++i)
            EXPECT_NEAR(breaths[i].t - breaths[i - 1].t, c.gap, 1e-6);
        // Removes the old creature and runs five frames without it, or two sources of the same
        // name would mix their breaths in the next case.
        scene->Destroy(&breath->Owner());
        Run(0.1);
    }
}

TEST_F(CreatureSoundsTest, OneBreathClipPlaysAgainAndIsReported) {
    std::vector<std::string> warnings;
    // The sink writes into a local vector by reference, so it is added before the component exists
    // and removed before the vector goes away.
    const int sink = Log::AddSink([&warnings](Log::Level level, std::string_view m) {
        if (level == Log::Level::Warning) warnings.emplace_back(m);
    });
    Breather({Silence("only", 0.5f)}, 0.5f);
    // Clip and offset make 1 s, plus a tick, so the fourth breath comes near 3.06 s and a fifth
    // would need more than 4 s.
    Run(3.5);
    Log::RemoveSink(sink);
    EXPECT_EQ(OneShots("Creature").size(), 4u) << "at 0, 1, 2 and 3 s";
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("one breath clip"), std::string::npos) << warnings[0];
}

TEST_F(CreatureSoundsTest, EachFootfallPlaysAStepWhereRepeatsMayFollow) {
    SceneObject* creature = scene->CreateObject("Feet");
    auto* steps = creature->AddComponent<NpcFootStep>();
    steps->footStepSrc = creature->AddComponent<SoundSource>();
    steps->footStepsSounds = {Silence("s1", 0.1f), Silence("s2", 0.1f)};
    engine.Frame(kDt);
    int repeats = 0;
    // No frame runs inside this loop: each call must play its own step at once, even while the
    // earlier ones still sound.
    for (int i = 0; i < 40; ++i) {
        steps->TriggerStep();
        EXPECT_GE(steps->footStepSrc->volume, 0.8f);
        EXPECT_LE(steps->footStepSrc->volume, 1.0f);
        EXPECT_GE(steps->footStepSrc->pitch, 0.9f);
        EXPECT_LE(steps->footStepSrc->pitch, 1.2f);
    }
    const std::vector<Played> played = OneShots("Feet");
    ASSERT_EQ(played.size(), 40u);
    for (std::size_t i = 1; i < played.size(); ++i) repeats += played[i].clip == played[i - 1].clip ? 1 : 0;
    // Two clips picked evenly and independently would go 40 steps without a repeat once in 2^39
    // runs, so this can hardly fail by chance.
    EXPECT_GT(repeats, 0);
}

TEST_F(CreatureSoundsTest, TheWalkAndSprintCyclesStepOnTheirFootfalls) {
    SceneData data;
    std::string error;
    ASSERT_TRUE(ParseSceneText(
        NC_SOURCE_DIR "/content", "creature.json",
        R"({"name": "t", "objects": [{"prefab": "prefabs/creature.json", "name": "Creature", "components": [
      {"type": "NpcFootStep", "footStepSrc": "#Creature/Feet:SoundSource",
       "footStepsSounds": ["sounds/creature_step1.ogg", "sounds/creature_step2.ogg"]}]}]})",
        data, error))
        << error;
    auto made = InstantiateScene(engine.Context(), data, error);
    ASSERT_TRUE(made) << error;
    made->EndLoad();
    scene = made.get();
    engine.SetScene(std::move(made));
    auto* animator = scene->Find("Creature")->GetComponent<Animator>();
    Run(1.0);
    EXPECT_TRUE(OneShots("Feet").empty()) << "standing idle";
    animator->SetBool("IsWalk", true);
    Run(0.5);  // into the walk
    std::size_t before = OneShots("Feet").size();
    // Counting over whole cycles makes the result independent of where in the stride the window
    // opens: two cycles of 0.9 s give four footfalls.
    Run(1.8);  // two walk cycles, two footfalls each
    EXPECT_EQ(OneShots("Feet").size() - before, 4u);
    // IsWalk stays true; the higher speed alone leads to the sprint, whose cycle then lasts 0.6 s.
    // The count is taken afresh after the change so its steps stay out.
    animator->speed = 2.0f;
    Run(0.5);  // into the sprint
    before = OneShots("Feet").size();
    Run(1.2);  // two sprint cycles
    EXPECT_EQ(OneShots("Feet").size() - before, 4u);
}

}  // namespace
}  // namespace nc::test
