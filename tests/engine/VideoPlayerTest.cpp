// The video player on a ten-frame clock clip (frame i is a flat grey of level 25 i, 10 frames a
// second, one second of stereo tone at 48 kHz): decoding, the clock, sound, and bad files.
#include "CoreFixtures.h"

#include "engine/audio/PcmStream.h"
#include "engine/core/Log.h"
#include "engine/video/VideoPlayback.h"
#include "engine/video/VideoPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace nc::test {
namespace {

// The playback tests open this file in place; the player tests copy it into their own content
// folder, because a clip's path is relative to that.
const std::filesystem::path kClockClip =
    std::filesystem::path(NC_SOURCE_DIR) / "tests/engine/data/clock.webm";
constexpr double kDt = 1.0 / 60.0;
constexpr int kRate = 48000;

// Frame i's grey is luma 25 i in video range (16..235), which shows as this 8-bit value; lossy
// coding keeps a flat grey within a few steps of it.
int LevelOfFrame(int i) {
    // Frame 0 works out below zero and is clamped to 0, frame 1 gives 10, frame 5 gives 127 and
    // frame 9 gives 243. Later neighbours are about 29 apart, which leaves room for coding loss.
    return std::clamp(static_cast<int>(std::lround((25 * i - 16) * 255.0 / 219.0)), 0, 255);
}
// Picks the frame whose expected level is nearest to the first byte of the first pixel; one byte
// is enough because each picture is flat. On a tie the lower frame wins. It always names some
// frame, however far off the level is.
int FrameOf(const VideoFrame& frame) {
    int best = 0;
    for (int i = 1; i < 10; ++i)
        if (std::abs(LevelOfFrame(i) - frame.image.pixels[0]) <
            std::abs(LevelOfFrame(best) - frame.image.pixels[0]))
            best = i;
    return best;
}

// Gives null, after a failed expectation, when the clip does not open, so callers assert on the
// result before using it.
std::unique_ptr<VideoPlayback> OpenClock(bool looping) {
    std::string error;
    std::unique_ptr<VideoDecoder> decoder = VideoDecoder::Open(kClockClip, error);
    EXPECT_TRUE(decoder) << error;
    return decoder ? std::make_unique<VideoPlayback>(std::move(decoder), looping) : nullptr;
}

TEST(VideoPlaybackTest, ThePictureShownIsTheLatestDueAtTheClock) {
    std::unique_ptr<VideoPlayback> playback = OpenClock(false);
    ASSERT_TRUE(playback);
    EXPECT_EQ(playback->Info().width, 32);
    EXPECT_EQ(playback->Info().height, 24);
    EXPECT_EQ(playback->Info().audioChannels, 2);
    EXPECT_EQ(playback->Info().audioSampleRate, kRate);
    struct Case {
        double t;
        int frame;
        bool finished;
    };
    // Times only go forward, as a clock's do; past the end the last picture stays.
    const Case cases[] = {{0.0, 0, false},          {0.05, 0, false}, {0.1, 1, false},
                          {0.0999999999, 1, false}, {0.55, 5, false}, {0.95, 9, false},
                          {0.9999, 9, false},       {1.0, 9, true},   {3.0, 9, true}};
    // One playback serves all the rows, so their order matters. The jump from about 0.1 to 0.55
    // passes over frames 2 to 4, and 1.0 is the first time that counts as finished.
    for (const Case& c : cases) {
        const VideoFrame* frame = playback->FrameAt(c.t);
        ASSERT_TRUE(frame) << "t " << c.t;
        EXPECT_EQ(FrameOf(*frame), c.frame) << "t " << c.t;
        EXPECT_EQ(playback->Finished(c.t), c.finished) << "t " << c.t;
    }
    // Running past the end is not an error.
    EXPECT_EQ(playback->TakeError(), "");
}

TEST(VideoPlaybackTest, ALoopingClipStartsAgainWithItsSoundKeptInStep) {
    std::unique_ptr<VideoPlayback> playback = OpenClock(true);
    ASSERT_TRUE(playback);
    // The clock runs on across passes and is not wrapped by the caller: 1.35 is 0.35 into the
    // second pass, so frame 3, and 4.25 is 0.25 into the fifth, so frame 2.
    const std::pair<double, int> cases[] = {{0.95, 9}, {1.0, 0}, {1.35, 3}, {2.0, 0}, {4.25, 2}};
    for (auto [t, expected] : cases) {
        const VideoFrame* frame = playback->FrameAt(t);
        ASSERT_TRUE(frame);
        EXPECT_EQ(FrameOf(*frame), expected) << "t " << t;
        EXPECT_FALSE(playback->Finished(t));
    }
    // Each pass's sound begins where its pictures do: the second second of sound is the tone again.
    std::vector<float> sound;
    // The sound is interleaved stereo, so two floats make one frame.
    playback->TakeAudioUntil(5.0, sound);
    const std::size_t frames = sound.size() / 2;
    ASSERT_GT(frames, static_cast<std::size_t>(4 * kRate));
    // Mean absolute level of the left channel over 4800 frames, a tenth of a second. The calls
    // below start 2400 frames into the second and the fourth pass; the last ends at frame 151200,
    // within the 192000 asserted above.
    auto loudness = [&](std::size_t from) {
        double sum = 0.0;
        for (std::size_t i = from; i < from + 4800; ++i) sum += std::abs(sound[2 * i]);
        return sum / 4800.0;
    };
    EXPECT_GT(loudness(kRate + 2400), 0.03);
    EXPECT_GT(loudness(3 * kRate + 2400), 0.03);
}

// A mixer stand-in whose clock the test moves.
class FakeStream : public PcmStream {
public:
    // `frames` counts one sample for each channel, so stereo appends twice that many floats.
    void Push(const float* interleaved, std::size_t frames) override {
        samples.insert(samples.end(), interleaved, interleaved + frames * static_cast<std::size_t>(channels));
    }
    std::size_t QueuedFrames() const override {
        // What is queued follows from the clock the test sets: with 48000 frames pushed and 0.3 s
        // played, 33600 remain. The subtraction is unsigned, so a clock set beyond the pushed
        // sound has to give 0 explicitly or it would wrap to a huge count.
        const auto played = static_cast<std::size_t>(playedSeconds * rate);
        const std::size_t pushed = samples.size() / static_cast<std::size_t>(channels);
        return pushed > played ? pushed - played : 0;
    }
    double PlayedSeconds() const override { return playedSeconds; }
    // Pausing changes nothing here: the clock moves only when a test sets `playedSeconds`.
    void SetPaused(bool) override {}

    // Both must be set before QueuedFrames is called, which divides by `channels`;
    // FakeStreams::Open does so before handing the stream out.
    int channels = 0;
    int rate = 0;
    double playedSeconds = 0.0;
    std::vector<float> samples;
};

// Hands out FakeStreams in place of the mixer, or refuses with an error. The group asked for is
// recorded in both cases.
class FakeStreams : public PcmStreams {
public:
    std::unique_ptr<PcmStream> Open(int channels, int sampleRate, const std::string& group,
                                    std::string& error) override {
        this->group = group;
        if (refuse) {
            error = "no free voices";
            return nullptr;
        }
        auto stream = std::make_unique<FakeStream>();
        stream->channels = channels;
        stream->rate = sampleRate;
        last = stream.get();
        return stream;
    }
    bool refuse = false;
    std::string group;
    // Borrowed: whoever called Open owns the stream, so this is good only while they keep it.
    FakeStream* last = nullptr;
};

// A tenth of a second of 16-bit mono silence: a good file with no pictures in it.
void WriteSilentWav(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    // WAV fields are little-endian and these write the host's own byte order, so the file is well
    // formed on a little-endian host.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    // 4800 samples of two bytes, 9600 in all: a tenth of a second at 48 kHz.
    const std::uint32_t bytes = 4800 * 2;
    out << "RIFF";
    // The RIFF size leaves out its own eight-byte header: 4 for "WAVE", 24 for the format chunk
    // and 8 for the data header make 36, plus the samples.
    u32(36 + bytes);
    out << "WAVEfmt ";
    // A 16-byte format chunk follows: PCM, one channel, the sample rate, bytes per second, bytes
    // per frame, bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    out << "data";
    u32(bytes);
    out << std::string(bytes, '\0');
}

// Sets up an engine over a temporary content folder, with one scene holding one player. Tests
// drive it with Run and judge it by the player's state, the warnings in `logged` and the events in
// `trace`.
class VideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(content.Root() / "video");
        std::filesystem::copy_file(kClockClip, content.Root() / "video/clock.webm");
        Log::SetStderrEnabled(false);
        // Only warnings and worse are kept, so tests can count complaints exactly. The message is
        // copied because a string_view does not own its text.
        sink = Log::AddSink([this](Log::Level level, std::string_view message) {
            if (level >= Log::Level::Warning) logged.emplace_back(message);
        });
        engine.Context().trace.OpenStream(&trace);
        auto scene = std::make_unique<Scene>(engine.Context(), "video", 0);
        // The scene owns the player. Moving the unique_ptr into the engine does not move the scene
        // itself, so this pointer holds until the engine lets the scene go.
        player = scene->CreateObject("Intro")->AddComponent<VideoPlayer>();
        player->clip = "video/clock.webm";
        engine.SetScene(std::move(scene));
    }
    // The engine shuts down first, while the sink can still take its messages. The sink and the
    // stderr switch belong to Log, not to this fixture, so they are put back for the tests that
    // follow.
    void TearDown() override {
        engine.Shutdown();
        Log::RemoveSink(sink);
        Log::SetStderrEnabled(true);
    }
    void Run(double seconds) {
        // Rounded, not cut off, so a quotient a hair under a whole number does not lose a frame:
        // 0.5 s is 30 frames and kDt is one.
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kDt)); i < n; ++i) engine.Frame(kDt);
    }
    // The video events of the trace as "op@time".
    std::vector<std::string> VideoEvents() const {
        std::vector<std::string> events;
        std::istringstream in(trace.str());
        for (std::string line; std::getline(in, line);) {
            const Json j = Json::parse(line);
            if (j["ev"] == "video") {
                std::ostringstream e;
                e << j["op"].get<std::string>() << "@" << std::round(j["t"].get<double>() * 100.0) / 100.0;
                events.push_back(e.str());
            }
        }
        return events;
    }

    // Declared before `engine`, whose initialiser reads its root; members are built in this order,
    // and the folder also outlives the engine.
    ContentDir content{"video"};
    Engine engine{content.Root()};
    std::ostringstream trace;
    std::vector<std::string> logged;
    int sink = 0;
    VideoPlayer* player = nullptr;
};

// Walks one player through its whole life. Event times are game time, not clip time: 0.5 s idle,
// 0.5 s prepared, then playing from 1, so the one-second clip ends at 2 and Stop comes at 2.6.
TEST_F(VideoPlayerTest, PreparesPlaysToItsEndAndStops) {
    Run(0.5);
    EXPECT_FALSE(player->IsPrepared());
    player->Prepare();
    EXPECT_TRUE(player->IsPrepared());
    EXPECT_FALSE(player->IsPlaying());
    Run(0.5);
    EXPECT_EQ(player->Time(), 0.0);  // prepared, not playing: the clock waits
    player->Play();
    EXPECT_TRUE(player->IsPlaying());
    Run(0.5);
    EXPECT_NEAR(player->Time(), 0.5, 1e-6);
    Run(0.6);
    EXPECT_FALSE(player->IsPlaying());  // the clip is one second long and ends by itself
    EXPECT_TRUE(player->IsPrepared());
    Run(0.5);
    EXPECT_FALSE(player->IsPlaying());  // and is not started again
    player->Stop();
    EXPECT_FALSE(player->IsPrepared());
    EXPECT_EQ(VideoEvents(), (std::vector<std::string>{"prepared@0.5", "play@1", "end@2", "stop@2.6"}));
    EXPECT_TRUE(logged.empty()) << logged.front();
}

// Play on an unprepared player does the preparing itself. After the clip has ended it prepares
// anew and the clock returns to 0, hence the second "prepared" in the trace at 1.2.
TEST_F(VideoPlayerTest, PlayPreparesFirstAndStartsOverAfterTheEnd) {
    player->Play();
    EXPECT_TRUE(player->IsPrepared());
    EXPECT_TRUE(player->IsPlaying());
    Run(1.2);
    EXPECT_FALSE(player->IsPlaying());
    player->Play();
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(player->Time(), 0.0);
    Run(0.25);
    EXPECT_NEAR(player->Time(), 0.25, 1e-6);
    player->Stop();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(VideoEvents(), (std::vector<std::string>{"prepared@0", "play@0", "end@1", "prepared@1.2",
                                                       "play@1.2", "stop@1.45"}));
}

TEST_F(VideoPlayerTest, LoopingPlaysOnAndPlayOnStartStartsWithTheScene) {
    player->looping = true;
    player->playOnStart = true;
    Run(3.5);
    EXPECT_TRUE(player->IsPlaying());
    // The time is not wrapped to the clip's one second: it keeps counting through the passes.
    EXPECT_NEAR(player->Time(), 3.5 - kDt, 1e-6);  // its clock starts in the first frame, at 0
    player->Owner().SetActive(false);              // a hidden player stops
    EXPECT_FALSE(player->IsPrepared());
}

// The test plays the mixer: it moves the stream's clock by hand and checks that the player's time
// follows that instead of the frames run.
TEST_F(VideoPlayerTest, SoundGoesToTheMixerAndThePictureFollowsItsClock) {
    FakeStreams streams;
    // Offered before Play, because Play opens the stream at once: `last` is checked with no frame
    // run in between.
    engine.Context().Provide<PcmStreams>(&streams);
    player->audioOutput = "music";
    player->Play();
    ASSERT_TRUE(streams.last);
    // The player owns the stream; the test only borrows it to move its clock and read what was
    // pushed.
    FakeStream& stream = *streams.last;
    EXPECT_EQ(streams.group, "music");
    EXPECT_EQ(stream.channels, 2);
    EXPECT_EQ(stream.rate, kRate);
    Run(0.5);
    EXPECT_EQ(player->Time(), 0.0);  // the sound has not started: the picture waits for it
    stream.playedSeconds = 0.3;
    Run(kDt);
    // Exactly the stream's 0.3, with no frame time added.
    EXPECT_NEAR(player->Time(), 0.3, 1e-9);
    stream.playedSeconds = 0.98;
    Run(kDt);
    EXPECT_TRUE(player->IsPlaying());
    // The whole tone arrived, in order: the left channel of the first frames is a 440 Hz sine.
    ASSERT_NEAR(static_cast<double>(stream.samples.size()) / 2.0, kRate, 2048.0);
    double peak = 0.0;
    for (std::size_t i = 0; i < stream.samples.size(); i += 2)
        peak = std::max(peak, std::abs(double(stream.samples[i])));
    EXPECT_GT(peak, 0.05);
    // Once all the sound has played, game time carries the clock to the end.
    stream.playedSeconds = 5.0;
    Run(kDt);
    // The time is not held back to the clip's length: it reads 5.0 although playing has ended.
    EXPECT_NEAR(player->Time(), 5.0, 1e-9);
    EXPECT_FALSE(player->IsPlaying());
    // `streams` is a local and dies before TearDown shuts the engine down, so the context must not
    // be left pointing at it.
    engine.Context().Provide<PcmStreams>(nullptr);
}

TEST_F(VideoPlayerTest, AStreamThatCannotOpenLeavesTheClipSilentOnGameTime) {
    FakeStreams streams;
    streams.refuse = true;
    engine.Context().Provide<PcmStreams>(&streams);
    player->Play();
    Run(0.5);
    EXPECT_NEAR(player->Time(), 0.5, 1e-6);
    // The refusal is reported once, as a warning, and not again on the 30 frames that follow.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "video player Intro: clip 'video/clock.webm': plays without sound: no free voices");
    engine.Context().Provide<PcmStreams>(nullptr);
}

// Each bad clip is tried three times, by two Prepares and a Play, and must log exactly one line.
// The failure is remembered until SetClip gives another clip.
TEST_F(VideoPlayerTest, ABadClipIsOneClearErrorNeverPreparedAndTheGameGoesOn) {
    const auto root = content.Root();
    content.Write("video/garbage.webm", "this is not a video at all, only words in a file");
    WriteSilentWav(root / "sounds/tone.wav");
    std::filesystem::create_directories(root / "video/folder.webm");
    {
        std::ifstream in(kClockClip, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // The first 3000 bytes are too few for the clip to open at all; the 6000 used in the
        // cut-short test do open and play in part.
        std::ofstream(root / "video/headless.webm", std::ios::binary) << bytes.substr(0, 3000);
        std::ofstream(root / "video/cut.webm", std::ios::binary) << bytes.substr(0, 6000);
    }
    struct Case {
        std::string clip;
        std::string error;
    };
    // Messages are compared whole, the decoder's own wording included, so a change to any part of
    // the text has to be made here too.
    const Case cases[] = {
        {"video/missing.webm", "video player Intro: clip 'video/missing.webm': no such file"},
        {"video/folder.webm", "video player Intro: clip 'video/folder.webm': not a file"},
        {"video/garbage.webm",
         "video player Intro: clip 'video/garbage.webm': cannot open: Invalid data found when processing "
         "input"},
        {"video/headless.webm",
         "video player Intro: clip 'video/headless.webm': cannot open: damaged or cut short (Input/output "
         "error)"},
        {"sounds/tone.wav", "video player Intro: clip 'sounds/tone.wav': no video stream"},
        {"../clock.webm",
         "video player Intro: clip '../clock.webm': asset path '../clock.webm' must stay inside content/ (no "
         "'..') (expected a path relative to content/, with '/' between its parts)"},
        {"", "video player Intro: no clip to prepare"},
    };
    for (const Case& c : cases) {
        // Emptied for each row, so the count below covers this clip alone.
        logged.clear();
        player->SetClip(c.clip);
        player->Prepare();
        player->Prepare();
        player->Play();
        Run(0.1);
        EXPECT_FALSE(player->IsPrepared()) << c.clip;
        EXPECT_TRUE(player->PrepareFailed()) << c.clip;
        EXPECT_FALSE(player->IsPlaying()) << c.clip;
        ASSERT_EQ(logged.size(), 1u) << c.clip;
        EXPECT_EQ(logged[0], c.error);
    }
    // A good clip given afterwards plays.
    player->SetClip("video/clock.webm");
    // SetClip alone clears the failure, before anything is prepared again.
    EXPECT_FALSE(player->PrepareFailed());
    player->Play();
    EXPECT_TRUE(player->IsPlaying());
}

TEST_F(VideoPlayerTest, ASoundTrackLongerThanThePicturesIsNoDamage) {
    std::filesystem::copy_file(
        std::filesystem::path(NC_SOURCE_DIR) / "tests/engine/data/clock-long-sound.webm",
        content.Root() / "video/long.webm");
    // Nothing has been prepared yet, so plain assignment is enough.
    player->clip = "video/long.webm";
    player->Play();
    Run(1.5);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_TRUE(logged.empty()) << logged.front();
    // A normal "end" at one second, when the pictures run out, with no warning about the sound
    // left over.
    EXPECT_EQ(VideoEvents(), (std::vector<std::string>{"prepared@0", "play@0", "end@1"}));
}

// A clip that opens but breaks off is treated as good up to the break: it prepares, plays its
// pictures, then stops with one warning.
TEST_F(VideoPlayerTest, AClipCutShortPlaysWhatItHasThenSaysSo) {
    {
        std::ifstream in(kClockClip, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // These bytes hold the header and the pictures up to 0.50 s of the full second.
        std::ofstream(content.Root() / "video/cut.webm", std::ios::binary) << bytes.substr(0, 6000);
    }
    player->clip = "video/cut.webm";
    player->Play();
    EXPECT_TRUE(player->IsPlaying());
    Run(0.3);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_TRUE(logged.empty());  // said when the clock reaches the damage, not when the worker does
    // Takes the clock to 0.8 s, past the break at 0.50 s.
    Run(0.5);
    EXPECT_FALSE(player->IsPlaying());
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0],
              "video player Intro: clip 'video/cut.webm': stops at 0.50 s: cut short: its pictures end at "
              "0.50 s of 1.00 s");
    // Stopping at damage writes neither "end" nor "stop" to the trace; only the log tells of it.
    EXPECT_EQ(VideoEvents(), (std::vector<std::string>{"prepared@0", "play@0"}));
}

}  // namespace
}  // namespace nc::test
