// The limiter: its gain curve on samples, and the game's stinger through the loopback render with it
// on and off.
#include "AudioFixtures.h"

#include "engine/audio/PeakLimiter.h"

#include <algorithm>
#include <cmath>

namespace nc::test {
namespace {

float PeakOf(const std::vector<std::int16_t>& samples) {
    int peak = 0;
    for (std::int16_t s : samples) peak = std::max(peak, std::abs(int{s}));
    return static_cast<float>(peak) / 32767.0f;
}

float PeakOf(const std::vector<float>& stereo, std::size_t fromFrame) {
    float peak = 0.0f;
    for (std::size_t i = fromFrame * 2; i < stereo.size(); ++i) peak = std::max(peak, std::abs(stereo[i]));
    return peak;
}

float Db(float gain) {
    return 20.0f * std::log10(gain);
}

TEST(PeakLimiterTest, HoldsEverySampleUnderTheCapAndLeavesQuietPassagesAlone) {
    struct Case {
        const char* what;
        float amplitude;  // of a loud burst in the middle of a quiet tone
        int channels;
        float capDb;
    };
    const Case cases[] = {
        {"a full-scale burst, mono", 1.0f, 1, -12.0f},
        {"a burst just over the cap", 0.3f, 1, -12.0f},
        {"a burst on one channel of two", 1.0f, 2, -6.0f},
        {"a cap above full scale does nothing", 1.0f, 1, 3.0f},
    };
    constexpr int kRate = 48000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::int16_t> quiet = Tone(220.0f, 1.0f, 0.05f, kRate);
        const std::vector<std::int16_t> loud = Tone(220.0f, 0.2f, c.amplitude, kRate);
        std::vector<std::int16_t> mono = quiet;
        std::copy(loud.begin(), loud.end(), mono.begin() + kRate / 2);
        // Stereo: the burst on the left only, the right channel quiet throughout.
        std::vector<std::int16_t> samples;
        for (std::size_t f = 0; f < mono.size(); ++f) {
            samples.push_back(mono[f]);
            if (c.channels == 2) samples.push_back(quiet[f]);
        }
        const std::vector<std::int16_t> before = samples;
        LimitPeaks(samples, c.channels, kRate, {c.capDb});
        const float cap = std::pow(10.0f, std::min(c.capDb, 0.0f) / 20.0f);
        EXPECT_LE(PeakOf(samples), cap);
        if (c.capDb > 0.0f) {
            EXPECT_EQ(samples, before);
            continue;
        }
        EXPECT_GT(PeakOf(samples), cap * 0.95f) << "the peak lands on the cap, not far under it";
        const auto width = static_cast<std::size_t>(c.channels);
        // Far from the burst (beyond the attack before it and the release after it) nothing changes.
        for (std::size_t f = 0; f < static_cast<std::size_t>(kRate / 4); ++f)
            ASSERT_EQ(samples[f * width], before[f * width]) << "frame " << f;
        if (c.channels == 2) {
            // Both channels take the same gain, so the image does not lean while the burst is held.
            for (std::size_t f = kRate / 2; f < static_cast<std::size_t>(kRate / 2 + kRate / 5); f += 97) {
                if (std::abs(before[f * 2]) < 8000 || std::abs(before[f * 2 + 1]) < 800) continue;
                const float left = static_cast<float>(samples[f * 2]) / before[f * 2];
                const float right = static_cast<float>(samples[f * 2 + 1]) / before[f * 2 + 1];
                EXPECT_NEAR(left, right, 0.01f) << "frame " << f;
            }
        }
    }
}

// The bedroom's stinger, played through the scares group as a source's one-shot and as a sound at
// the listener's own position (how the jump scare plays), with and without the group's limiter.
TEST_F(AudioFixture, TheLimiterHoldsAStingersPeakUnderItsCapThroughTheRender) {
    std::string error;
    const std::shared_ptr<SoundClip> stinger =
        SoundClip::Decode(NC_SOURCE_DIR "/content/sounds/jumpscare_stinger.ogg", error);
    ASSERT_TRUE(stinger) << error;
    constexpr float kCapDb = -12.0f;
    const MixerGroup scares = audio.Mixers().Group("Scares");
    ASSERT_TRUE(scares.IsSet());
    SoundSource* source = AddSource("Feedback", nullptr, "Scares");
    struct Case {
        bool limited;
        bool atPoint;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(std::string(c.limited ? "limited" : "unlimited") +
                     (c.atPoint ? ", at a point" : ", one-shot"));
        audio.Mixers().SetLimiter(scares,
                                  c.limited ? std::optional<PeakLimit>(PeakLimit{kCapDb}) : std::nullopt);
        const std::size_t start = Frames();
        if (c.atPoint)
            PlayClipAtPoint(engine.Context(), stinger, {}, 1.0f, scares);
        else
            source->PlayOneShot(stinger, 1.0f);
        Run(stinger->Length() + 0.2);
        const float peakDb = Db(PeakOf(mix, start));
        if (c.limited)
            EXPECT_LE(peakDb, kCapDb);
        else
            EXPECT_GT(peakDb, kCapDb + 3.0f) << "the stinger itself is far louder than the cap";
    }
}

TEST_F(AudioFixture, AGroupsLimiterReachesTheGroupsUnderItButNotItsSiblings) {
    audio.Mixers().SetLimiter(audio.Mixers().Group("SFX"), PeakLimit{-20.0f});
    EXPECT_NE(audio.Mixers().GroupLimiter(audio.Mixers().Resolve(audio.Mixers().Group("Scares"))), nullptr);
    EXPECT_EQ(audio.Mixers().GroupLimiter(audio.Mixers().Resolve(audio.Mixers().Group("Music"))), nullptr);
    audio.Mixers().SetLimiter(audio.Mixers().Group("SFX"), std::nullopt);
    EXPECT_EQ(audio.Mixers().GroupLimiter(audio.Mixers().Resolve(audio.Mixers().Group("Scares"))), nullptr);
}

}  // namespace
}  // namespace nc::test
