// The invisibility ability on a small level: the ad gate, the button's drain at different frame
// rates, the announcements, the clock, the reverb swap and the effects' fade.
#include "engine/audio/ReverbZone.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/ads/RewardAd.h"
#include "engine/prefs/Prefs.h"
#include "game/levels/backroom/EyeButton.h"
#include "game/levels/backroom/PlayerInvisibleManager.h"
#include "game/settings/ComfortSettingsManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>

namespace nc::test {
namespace {

// Builds a small level around the invisibility ability, drives it in fixed time steps and compares
// frame counts, effect strengths and traced sounds with exact expectations. A press opens the
// sequence, the ad's flag lets it through, and later frames drain the button, fade the effects and
// end the ability. The engine writes its events to a string stream, which the sound helper reads
// and empties, so a test must drain it before the step it wants to observe. Each test gets its own
// engine and scene, and the level has already run one frame when a test begins.
class InvisibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetStderrEnabled(false);
        // The sink holds a pointer to this fixture, so the returned handle is kept for its removal
        // in TearDown.
        sink = Log::AddSink([this](Log::Level, std::string_view m) { log.emplace_back(m); });
        engine.Context().trace.OpenStream(&trace);
        auto scene = std::make_unique<Scene>(engine.Context(), "level", 3);
        ad = scene->CreateObject("Ads")->AddComponent<RewardAd>();
        SceneObject* camera = scene->CreateObject("Camera");
        auto* manager = scene->CreateObject("Invisibility")->AddComponent<PlayerInvisibleManager>();
        manager->invisibleBtnImage = scene->CreateObject("Button")->AddComponent<ui::Image>();
        // Both messages start hidden, so finding one active proves that an announcement showed it.
        manager->invisibleUI = Hidden(*scene, "InvisibleMessage");
        manager->visibleUI = Hidden(*scene, "VisibleMessage");
        manager->hintSrc = scene->CreateObject("Hint")->AddComponent<SoundSource>();
        // The clip names matter more than the samples: they are what the sound trace reports, and
        // the tests compare them.
        manager->invisibleSound = SoundClip::FromSamples("invisible_on", {0, 0}, 1, 48000);
        manager->visibleSound = SoundClip::FromSamples("invisible_off", {0, 0}, 1, 48000);
        manager->frost = camera->AddComponent<Frost>();
        manager->technicolor = camera->AddComponent<Technicolor>();
        // Starting disabled lets the tests tell that it was the ability that switched the effects
        // on.
        manager->frost->SetEnabled(false);
        manager->technicolor->SetEnabled(false);
        manager->counterClockSrc = scene->CreateObject("Clock")->AddComponent<SoundSource>();
        manager->counterClockSound = SoundClip::FromSamples("clock_tick", {0, 0}, 1, 48000);
        manager->reverbDef = scene->CreateObject("ReverbDef");
        manager->reverbDef->AddComponent<ReverbZone>();
        manager->reverbInvisible = Hidden(*scene, "ReverbInvisible");
        manager->reverbInvisible->AddComponent<ReverbZone>();
        eye = scene->CreateObject("Eye")->AddComponent<EyeButton>();
        eye->invisibleManager = manager;
        // The eye is a second image on the button's own object, so the draining fill and the
        // changing sprite don't share a component.
        eye->eye = manager->invisibleBtnImage->Owner().AddComponent<ui::Image>();
        eye->openSprite = Texture2D::White();
        eye->closedSprite = Texture2D::Black();
        m = manager;
        // All links are set before the engine takes the scene. The raw pointers stay usable
        // because the engine keeps the scene alive.
        engine.SetScene(std::move(scene));
        Frame();
    }
    void TearDown() override {
        // The log outlives the fixture, so a sink left behind would write into a destroyed vector.
        Log::RemoveSink(sink);
        Log::SetStderrEnabled(true);
    }
    static SceneObject* Hidden(Scene& scene, const std::string& name) {
        SceneObject* o = scene.CreateObject(name);
        o->SetActive(false);
        return o;
    }
    void Frame() { engine.Frame(dt); }
    void Run(double seconds) {
        // Adding 0.5 rounds to the nearest frame, so a quotient just below a whole number loses no
        // frame: 4.9 s at 60 fps is 294 frames.
        for (int i = 0; i < static_cast<int>(seconds / dt + 0.5); ++i) Frame();
    }
    // Presses the button with the ad gate open, then counts the frames until the ability ends.
    int InvisibleFrames() {
        ad->isRewardAdClose = true;
        m->InvisiblePlayer();
        int frames = 0;
        // The press must take effect before it returns, or the loop would end at once with 0. The
        // cap turns an ability that never ends into a failed comparison instead of a hang.
        while (m->isPlayerInvisible && frames < 10000) {
            Frame();
            ++frames;
        }
        return frames;
    }
    // "src op clip" of the sounds since the last call.
    std::vector<std::string> Sounds() {
        std::vector<std::string> sounds;
        std::istringstream lines(trace.str());
        // The line reader works on its own copy of the text, so the trace can be emptied here. A
        // call whose result is ignored therefore just discards earlier sounds.
        trace.str("");
        for (std::string line; std::getline(lines, line);) {
            const nlohmann::json e = nlohmann::json::parse(line);
            // Other kinds of event are skipped. A sound without a clip is still listed, with
            // nothing after its operation.
            if (e["ev"] == "sound")
                sounds.push_back(e["src"].get<std::string>() + " " + e["op"].get<std::string>() + " " +
                                 e.value("clip", ""));
        }
        return sounds;
    }
    // True only for a complete swap. A false result could also mean both zones are on or both off,
    // which is why the end test checks the default zone separately.
    bool ReverbSwapped() const { return !m->reverbDef->ActiveSelf() && m->reverbInvisible->ActiveSelf(); }

    double dt = 1.0 / 60.0;
    Engine engine{NC_SOURCE_DIR "/content"};
    std::ostringstream trace;
    std::vector<std::string> log;
    int sink = 0;
    RewardAd* ad = nullptr;
    PlayerInvisibleManager* m = nullptr;
    EyeButton* eye = nullptr;
};

TEST_F(InvisibilityTest, APressWaitsForTheRewardedAdToCloseThenTheFirstFrameAnnouncesWithAFullButton) {
    m->InvisiblePlayer();
    Run(2.0);
    EXPECT_FALSE(m->isPlayerInvisible) << "no ad has closed in this level yet";
    EXPECT_FALSE(m->technicolor->Enabled());
    ad->isRewardAdClose = true;
    Frame();  // the waiting sequence passes after this frame's tick
    ASSERT_TRUE(m->isPlayerInvisible);
    Sounds();
    Frame();
    EXPECT_FLOAT_EQ(m->invisibleBtnImage->fillAmount, 1.0f) << "the factor is the progress of 0";
    EXPECT_EQ(m->invisibleBtnImage->color, (Color{0.0f, 0.0f, 0.0f, 1.0f}));
    // Progress is a share of the ability time, not seconds: with 10 s at 60 fps, one frame adds
    // 1/600.
    EXPECT_FLOAT_EQ(m->currentTime, static_cast<float>(dt) / m->abilityTime);
    EXPECT_TRUE(m->technicolor->Enabled() && m->frost->Enabled());
    // The first frame covers 5/60 of the way from 0 to full strength: about 0.071 of 0.851 here,
    // and 1.05 of 12.6 for the frost.
    EXPECT_NEAR(m->technicolor->amount, 0.851f * 5.0f / 60.0f, 1e-6f);
    EXPECT_NEAR(m->frost->scale, 12.6f * 5.0f / 60.0f, 1e-5f);
    EXPECT_TRUE(ReverbSwapped());
    EXPECT_TRUE(m->invisibleUI->ActiveSelf());
    EXPECT_EQ(m->countInvisibleShow, 1);
    EXPECT_TRUE(m->counterClockSrc->loop);
    EXPECT_EQ(m->counterClockSrc->Clip(), m->counterClockSound);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Hint oneshot invisible_on", "Clock play clock_tick"}));
}

// Each frame's technicolor amount from the press to the effects' switch-off.
TEST_F(InvisibilityTest, ReducedFlashingBringsTheEffectsInAndOutSlowerAndWeaker) {
    struct Case {
        bool reduced;
        float strongest;   // the technicolor amount at its height
        float firstFrame;  // its amount after the first invisible frame
    };
    // Reduced flashing lowers the height to 0.6 of the normal one and the rate from 5 to 2, so the
    // first frame reaches about 0.017 instead of 0.071.
    const Case cases[] = {{false, 0.851f, 0.851f * 5.0f / 60.0f},
                          {true, 0.851f * 0.6f, 0.851f * 0.6f * 2.0f / 60.0f}};
    Prefs prefs{std::filesystem::path()};
    engine.Context().Provide<Prefs>(&prefs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reduced ? "reduced flashing" : "as designed");
        prefs.SetInt(ComfortSettingsManager::kReduceFlashingKey, c.reduced ? 1 : 0);
        // The first-frame expectation assumes a start from 0, so whatever the previous case's fade
        // left is cleared.
        m->technicolor->amount = 0.0f;
        ad->isRewardAdClose = true;
        m->InvisiblePlayer();
        Frame();
        EXPECT_NEAR(m->technicolor->amount, c.firstFrame, 1e-5f);
        float strongest = 0.0f;
        while (m->isPlayerInvisible) {
            Frame();
            strongest = std::max(strongest, m->technicolor->amount);
        }
        // With reduced flashing the peak must lie between about 0.434 and 0.511. The lower bound
        // leaves room for an ability that ends before the slower rise is complete.
        EXPECT_GT(strongest, 0.85f * c.strongest) << "it still comes most of the way";
        EXPECT_LE(strongest, c.strongest + 1e-5f);
        Run(6.0);
        EXPECT_FALSE(m->technicolor->Enabled());
    }
    // The preferences are local to this test while the engine lives on in the fixture, so the
    // pointer is withdrawn before they go.
    engine.Context().Provide<Prefs>(nullptr);
}

TEST_F(InvisibilityTest, TheAbilityEndsInAFrameThatDependsOnTheFrameRate) {
    // The end doesn't scale with the ability time: ten times the length gives 205 frames instead
    // of 65, roughly the square root of ten. Halving the frame rate stretches 1.08 s to 1.53 s.
    const struct {
        float abilityTime;
        double fps;
        int frame;
    } cases[] = {{10.0f, 60.0, 65}, {10.0f, 30.0, 46}, {100.0f, 60.0, 205}};
    for (const auto& c : cases) {
        dt = 1.0 / c.fps;
        m->abilityTime = c.abilityTime;
        EXPECT_EQ(InvisibleFrames(), c.frame) << c.abilityTime << " s at " << c.fps << " fps";
        // Six seconds outlast both the 4.1 s messages and the five-second fade, so the next case
        // starts from rest.
        Run(6.0);
    }
}

TEST_F(InvisibilityTest,
       TheEndAnnouncesResetsTheButtonAndTheEffectsFadeFromThatFrameAndGoOffAfterFiveSeconds) {
    ad->isRewardAdClose = true;
    m->InvisiblePlayer();
    for (int i = 0; i < 64; ++i) Frame();
    const float before = m->technicolor->amount;
    Sounds();
    Frame();  // the 65th: the end
    ASSERT_FALSE(m->isPlayerInvisible);
    EXPECT_LT(m->technicolor->amount, before) << "the fade-out begins in the frame of the end";
    EXPECT_FLOAT_EQ(m->invisibleBtnImage->fillAmount, 1.0f);
    EXPECT_EQ(m->invisibleBtnImage->color, (Color{1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_FLOAT_EQ(m->currentTime, 0.0f);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Hint oneshot invisible_off", "Clock stop clock_tick"}));
    EXPECT_TRUE(m->visibleUI->ActiveSelf());
    EXPECT_EQ(m->countVisibleShow, 1);
    // An announced end clears the count of the start, which lets the next start be announced
    // again.
    EXPECT_EQ(m->countInvisibleShow, 0);
    EXPECT_FALSE(ReverbSwapped());
    EXPECT_TRUE(m->reverbDef->ActiveSelf());

    // This is 294 frames after the end, just short of the 300 at which the effects go off. The 12
    // frames run below carry it past that point.
    Run(4.9);
    EXPECT_FALSE(m->visibleUI->ActiveSelf()) << "messages show for 4.1 s";
    EXPECT_TRUE(m->technicolor->Enabled());
    EXPECT_LT(m->technicolor->amount, 1e-3f);
    Run(0.2);
    EXPECT_FALSE(m->technicolor->Enabled());
    EXPECT_FALSE(m->frost->Enabled());
}

TEST_F(InvisibilityTest, APressWhileInvisibleNeitherRestartsNorLengthensTheAbility) {
    ad->isRewardAdClose = true;
    m->InvisiblePlayer();
    int frames = 0;
    for (; frames < 30; ++frames) Frame();
    const float progress = m->currentTime;
    // The ad's flag is still set, so it is the running ability, not the gate, that this second
    // press meets.
    m->InvisiblePlayer();
    EXPECT_FLOAT_EQ(m->currentTime, progress);
    while (m->isPlayerInvisible) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 65);
}

TEST_F(InvisibilityTest, AnEndWhileTheLastEndsMessageShowsIsNotAnnouncedAndLeavesClockAndReverb) {
    EXPECT_EQ(InvisibleFrames(), 65);  // 1.08 s; its start message hides 4.1 s after it began
    // The time is now about 4.18 s after the first press. The end message began at 1.08 s and
    // hides at 5.18 s, which leaves about one second for the whole second ability.
    Run(3.1);                          // the start message has gone, the end message still shows
    ASSERT_TRUE(m->visibleUI->ActiveSelf());
    ASSERT_FALSE(m->invisibleUI->ActiveSelf());
    m->abilityTime = 2.0f;  // a shorter ability, so that it ends within the end message's 4.1 s
    Sounds();
    InvisibleFrames();
    ASSERT_TRUE(m->visibleUI->ActiveSelf());
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Hint oneshot invisible_on", "Clock play clock_tick"}))
        << "announced start, unannounced end";
    EXPECT_TRUE(ReverbSwapped());
    // The first end had raised this to 1. Reading 0 shows that the second start cleared it and
    // that the silent end did not count.
    EXPECT_EQ(m->countVisibleShow, 0);
    EXPECT_FLOAT_EQ(m->invisibleBtnImage->fillAmount, 1.0f) << "the ability itself still ends";

    Run(4.2);  // both messages gone: the next end is announced, its start is not (still counted)
    InvisibleFrames();
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Hint oneshot invisible_off", "Clock stop clock_tick"}));
    EXPECT_FALSE(ReverbSwapped());
}

TEST_F(InvisibilityTest, InvisibleAgainBeforeTheEffectsWentOffKeepsThemOnThroughout) {
    InvisibleFrames();
    Run(4.5);
    ad->isRewardAdClose = true;
    m->InvisiblePlayer();
    bool alwaysOn = true;
    // The old switch-off falls due 5 s after the first end, half a second into this run, which
    // starts at 4.5 s and lasts 64 frames.
    for (int i = 0; i < 64; ++i) {
        Frame();
        alwaysOn = alwaysOn && m->technicolor->Enabled() && m->frost->Enabled();
    }
    EXPECT_TRUE(m->isPlayerInvisible);
    EXPECT_TRUE(alwaysOn) << "the first fade-out's switch-off fell in this invisibility";
    Frame();
    EXPECT_FALSE(m->isPlayerInvisible);
    Run(4.9);
    EXPECT_TRUE(m->technicolor->Enabled()) << "the second fade-out has its own five seconds";
    Run(0.2);
    EXPECT_FALSE(m->technicolor->Enabled());
}

// The eye is shut in exactly the frames the player is hidden: from the first to the one the end test fires.
TEST_F(InvisibilityTest, TheButtonsEyeIsShutWhileThePlayerIsInvisible) {
    EXPECT_EQ(eye->eye->sprite, eye->openSprite);
    ad->isRewardAdClose = true;
    m->InvisiblePlayer();
    Frame();
    ASSERT_TRUE(m->isPlayerInvisible);
    bool shutThroughout = true;
    while (m->isPlayerInvisible) {
        // The check comes before the frame, so the frame that ends the ability is left to the
        // expectation after the loop.
        shutThroughout = shutThroughout && eye->eye->sprite == eye->closedSprite;
        Frame();
    }
    EXPECT_TRUE(shutThroughout);
    EXPECT_EQ(eye->eye->sprite, eye->openSprite) << "open again in the frame the ability ends";
    Run(6.0);
    EXPECT_EQ(eye->eye->sprite, eye->openSprite);
}

TEST_F(InvisibilityTest, AnAbilityTimeOfZeroOrLessIsReportedOnceAndRunsWithTheSmallestLength) {
    log.clear();  // the fixture's ad has no service to talk to
    // Two bad values in a row show that the report is made once per manager, not once per value.
    for (float bad : {0.0f, -3.0f}) {
        m->abilityTime = bad;
        EXPECT_EQ(InvisibleFrames(), 6) << "as with abilityTime " << PlayerInvisibleManager::kMinAbilityTime;
        Run(6.0);
    }
    ASSERT_EQ(log.size(), 1u);
    // The message names 0 and not -3, so it came with the first bad value.
    EXPECT_EQ(log[0],
              "PlayerInvisibleManager on 'Invisibility': abilityTime must be above 0, not 0; the ability "
              "runs with 0.1 s instead");
}

}  // namespace
}  // namespace nc::test
