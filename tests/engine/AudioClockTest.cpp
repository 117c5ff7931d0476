// The unmixed clock (headless runs without a capture) against the rendered mix: the same voices,
// played, paused and stopped at the same game times, must be at the same frame and end in the same
// frame, so that everything the game decides from them stays the same.
#include "engine/audio/AudioBackend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace nc::test {
namespace {

struct ClockCase {
    std::string name;
    int rate = 44100;        // of the clip
    std::size_t frames = 0;  // of the clip
    float pitch = 1.0f;
    bool looping = false;
    bool streamed = false;   // the clip in four queued buffers
    double dt = 1.0 / 60.0;  // frame length
    int pauseAt = -1;        // frame at which the voice pauses ...
    int resumeAt = -1;       // ... and plays on
    int pitchAt = -1;        // frame from which it plays at twice its pitch
    int frameCount = 120;
};

void PrintTo(const ClockCase& c, std::ostream* os) {
    *os << c.name;
}

// One backend with a voice playing the case's clip: its state after each frame.
struct VoiceRun {
    explicit VoiceRun(std::unique_ptr<AudioBackend> made, const ClockCase& c) : backend(std::move(made)) {
        const std::vector<std::int16_t> silence(c.frames);
        voice = backend->NewVoice();
        if (c.streamed) {
            const std::size_t part = c.frames / 4;
            for (int i = 0; i < 4; ++i) {
                const AudioBackend::Id b = backend->NewBuffer();
                backend->FillBuffer(b, silence.data(), part, 1, c.rate);
                backend->QueueBuffer(voice, b);
            }
        } else {
            const AudioBackend::Id b = backend->NewBuffer();
            backend->FillBuffer(b, silence.data(), c.frames, 1, c.rate);
            backend->SetStaticBuffer(voice, b);
        }
        params.pitch = c.pitch;
        params.looping = c.looping;
        backend->SetParams(voice, params);
        backend->Play(voice);
    }
    void Frame(const ClockCase& c, int frame) {
        if (frame == c.pauseAt) backend->Pause(voice);
        if (frame == c.resumeAt) backend->Play(voice);
        if (frame == c.pitchAt) {
            params.pitch = c.pitch * 2.0f;
            backend->SetParams(voice, params);
        }
        backend->Advance(c.dt, [this] { backend->TakeProcessed(voice, processed); });
    }
    std::size_t Position() const { return backend->FrameOffset(voice); }

    std::unique_ptr<AudioBackend> backend;
    AudioBackend::Id voice = 0;
    VoiceParams params;
    std::vector<AudioBackend::Id> processed;
};

class AudioClockTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(AudioClockTest, TheUnmixedClockKeepsTheMixedOnesPositionsAndEnds) {
    const ClockCase& c = GetParam();
    std::string note;
    auto loopback = OpenOpenAlBackend(AudioOutput::Loopback, note);
    if (loopback->Output() != AudioOutput::Loopback) GTEST_SKIP() << "no loopback renderer: " << note;
    VoiceRun mixed(std::move(loopback), c);
    VoiceRun unmixed(MakeSilentBackend(), c);
    bool ended = false;
    for (int frame = 0; frame < c.frameCount; ++frame) {
        mixed.Frame(c, frame);
        unmixed.Frame(c, frame);
        SCOPED_TRACE("frame " + std::to_string(frame));
        ASSERT_EQ(unmixed.backend->IsPlaying(unmixed.voice), mixed.backend->IsPlaying(mixed.voice));
        ASSERT_EQ(unmixed.Position(), mixed.Position());
        ASSERT_EQ(unmixed.processed.size(), mixed.processed.size());
        const bool paused = c.pauseAt >= 0 && frame >= c.pauseAt && (c.resumeAt < 0 || frame < c.resumeAt);
        ended = ended || (!paused && !mixed.backend->IsPlaying(mixed.voice));
    }
    // Each case that ends must end within its run, so that the end itself is compared.
    EXPECT_EQ(ended, !c.looping && (c.pauseAt < 0 || c.resumeAt >= 0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioClockTest,
    ::testing::Values(
        ClockCase{.name = "OneShotAtItsOwnRate", .rate = 48000, .frames = 48000, .frameCount = 70},
        ClockCase{.name = "OneShotResampled", .frames = 30000, .frameCount = 50},
        ClockCase{.name = "PitchedUp", .frames = 44100, .pitch = 1.7f, .frameCount = 50},
        ClockCase{.name = "PitchedDown", .rate = 22050, .frames = 11025, .pitch = 0.63f, .frameCount = 70},
        ClockCase{.name = "PitchChangedWhilePlaying", .frames = 44100, .pitchAt = 20, .frameCount = 60},
        ClockCase{.name = "LoopWraps", .frames = 7000, .looping = true, .frameCount = 200},
        ClockCase{.name = "PitchedLoopWraps", .frames = 9001, .pitch = 1.3f, .looping = true},
        ClockCase{.name = "StreamedBuffersHandOver", .frames = 4 * 8192, .streamed = true, .frameCount = 60},
        ClockCase{.name = "UnevenFrames", .frames = 20000, .pitch = 0.9f, .dt = 0.0173, .frameCount = 80},
        ClockCase{.name = "PausedHolds", .frames = 44100, .pauseAt = 10, .resumeAt = 40},
        ClockCase{.name = "PausedToTheEnd", .frames = 44100, .pauseAt = 30, .frameCount = 90},
        ClockCase{.name = "PausedLoopResumes",
                  .frames = 5000,
                  .looping = true,
                  .pauseAt = 7,
                  .resumeAt = 31,
                  .frameCount = 150}),
    [](const ::testing::TestParamInfo<ClockCase>& info) { return info.param.name; });

}  // namespace
}  // namespace nc::test
