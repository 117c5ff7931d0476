// What the loopback render hears: group levels, one-shots over loops, pitch, reverb zones, the call
// filter, the listener, clip swaps, PCM streams and the trace of every sound.
#include "AudioFixtures.h"
#include "CoreFixtures.h"

#include "engine/audio/AudioCodecs.h"
#include "engine/core/Register.h"
#include "engine/core/SceneLoader.h"
#include "engine/geometry/CameraView.h"
#include "engine/render/Camera.h"
#include "engine/setup/EngineBuilder.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <sstream>

namespace nc::test {
namespace {

using ::testing::HasSubstr;

// A point of view as the audio module sees a camera, with no renderer behind it.
class ViewProbe : public Component, public CameraView {
    NC_COMPONENT_BODY(ViewProbe)
public:
    // ViewDepth hands this value out, and among views that draw to the screen the larger number
    // wins the listener, so depth 1 beats depth 0.
    float depth = 0.0f;
    bool toScreen = true;
    const Transform& ViewTransform() const override { return GetTransform(); }
    float ViewDepth() const override { return depth; }
    bool DrawsToScreen() const override { return toScreen; }
};
NC_COMPONENT(ViewProbe)

TEST_F(AudioFixture, GroupLevelsScaleWhatTheirSourcesPlay) {
    // Each ratio is the gain the level should leave: 10^(-6/20) is about 0.501, and a level set on
    // a group the source does not play under leaves 1.0.
    struct Case {
        const char* mixer;
        const char* parameter;
        float db;
        float ratio;  // loudness against the same source at 0 dB
    };
    const Case cases[] = {
        {"GameMixer", "sfxVol", -80.0f, 0.0f},      // silence
        {"GameMixer", "sfxVol", -6.0f, 0.501f},     // half the amplitude
        {"GameMixer", "masterVol", -6.0f, 0.501f},  // the master scales everything under it
        {"GameMixer", "musicVol", -80.0f, 1.0f},    // another group's level leaves SFX alone
        {"CallMixer", "vol", -80.0f, 1.0f},
    };
    // The clip lasts 1 s and the cases together run longer than that, so it has to loop or the
    // later ones would measure silence.
    SoundSource* source = AddSource("Tone", ToneClip("tone", 440.0f, 1.0f));
    source->loop = true;
    source->Play();
    Run(0.1);
    const float full = RmsOf(0.25);
    // Every later level is divided by this one, so a source that never sounded must end the test
    // here.
    ASSERT_GT(full, 0.05f);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.parameter) + " at " + std::to_string(c.db));
        ASSERT_TRUE(SetDb(c.mixer, c.parameter, c.db));
        Run(0.05);  // the change takes effect at the next frame
        const float level = RmsOf(0.25);
        // A ratio of 0 asks for true silence. A plain -80 dB gain would still leave 0.0001 of the
        // amplitude, so the bottom of the range has to mute. The other cases allow 5 percent of
        // their ratio.
        if (c.ratio == 0.0f)
            EXPECT_EQ(level, 0.0f);
        else
            EXPECT_NEAR(level / full, c.ratio, c.ratio * 0.05f);
        // Back to 0 dB before the next case, since full was measured with all levels there. A
        // master left at -6 dB would halve the musicVol case too.
        ASSERT_TRUE(SetDb(c.mixer, c.parameter, 0.0f));
    }
}

TEST_F(AudioFixture, ParametersAreSetByNameAndHoldAcrossScenes) {
    AudioMixers& mixers = audio.Mixers();
    const AudioMixer game = mixers.Mixer("GameMixer");
    // Starts at a value the parameter does not have, so reading 0 afterwards shows that GetFloat
    // wrote it.
    float db = 1.0f;
    EXPECT_TRUE(mixers.GetFloat(game, "musicVol", db));
    EXPECT_EQ(db, 0.0f);
    EXPECT_TRUE(mixers.SetFloat(game, "musicVol", -20.0f));
    EXPECT_FALSE(mixers.SetFloat(game, "vol", -20.0f)) << "vol belongs to the call mixer";
    EXPECT_FALSE(mixers.SetFloat(game, "nosuch", -20.0f));
    EXPECT_FALSE(mixers.SetFloat(AudioMixer{}, "musicVol", -20.0f));
    // A NaN is refused outright, while the too low number further down is accepted and clamped.
    EXPECT_FALSE(mixers.SetFloat(game, "musicVol", std::nanf("")));
    EXPECT_FALSE(mixers.GetFloat(game, "nosuch", db));
    // Setting -200 succeeds but is stored as -80, the floor of the range, and the read-back shows
    // the clamped value.
    EXPECT_TRUE(mixers.SetFloat(game, "sfxVol", -200.0f));
    EXPECT_TRUE(mixers.GetFloat(game, "sfxVol", db));
    EXPECT_EQ(db, -80.0f);

    // The levels live in the audio module and not in the scene, so the -20 dB set above must
    // survive the change of scene and a frame in it.
    engine.SetScene(std::make_unique<Scene>(engine.Context(), "next", 1));
    engine.Frame(kDt);
    EXPECT_TRUE(mixers.GetFloat(game, "musicVol", db));
    EXPECT_EQ(db, -20.0f);
    // A group is looked up by its name alone across the mixers, and the handle still knows which
    // mixer it came from.
    EXPECT_EQ(mixers.Group("OnCall").Mixer().Name(), "CallMixer");
}

TEST_F(AudioFixture, OneShotLayersOverALoopAndStopEndsBoth) {
    SoundSource* source = AddSource("Radio", ToneClip("hum", 220.0f, 0.5f));
    source->loop = true;
    source->Play();
    Run(0.1);
    const float loopAlone = RmsOf(0.2);
    // The beep lasts 2 s, well beyond both 0.2 s windows measured after it starts, so the silence
    // checked later comes from Stop and not from the clip running out.
    source->PlayOneShot(ToneClip("beep", 1500.0f, 2.0f), 1.0f);
    const float both = RmsOf(0.2);
    // Two uncorrelated tones of equal level add in power.
    EXPECT_NEAR(both / loopAlone, std::sqrt(2.0f), 0.1f);
    EXPECT_TRUE(source->IsPlaying());

    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    // Exact zero: neither the loop nor the one-shot may leave a residue, and no voice may stay
    // allocated for them.
    EXPECT_EQ(RmsOf(0.2), 0.0f);
    EXPECT_EQ(audio.LiveVoices(), 0u);
}

TEST_F(AudioFixture, PitchTwoHalvesAClipsDuration) {
    for (float pitch : {1.0f, 2.0f}) {
        SCOPED_TRACE(pitch);
        SoundSource* source = AddSource("Pitched", ToneClip("tone", 300.0f, 0.6f));
        source->pitch = pitch;
        source->Play();
        const std::size_t start = Run(1.0);
        // Finds the last frame whose left sample is above the noise threshold; the mix is
        // interleaved stereo, hence f * 2. Beginning at start means a silent run measures a length
        // of 0 and fails.
        std::size_t last = start;
        for (std::size_t f = start; f < Frames(); ++f)
            if (std::abs(mix[f * 2]) > 1e-3f) last = f;
        // The 0.6 s clip should sound for 0.6 s at pitch 1 and for 0.3 s at pitch 2, give or take
        // 20 ms.
        EXPECT_NEAR(static_cast<double>(last - start) / audio.MixRate(), 0.6 / pitch, 0.02);
        EXPECT_FALSE(source->IsPlaying());
    }
}

TEST_F(AudioFixture, AReverbZoneAroundTheListenerLengthensTheTail) {
    SceneObject* zoneObject = scene->CreateObject("Hall");
    auto* zone = zoneObject->AddComponent<ReverbZone>();
    std::string error;
    // The preset is read by name through the codec, and an unknown name would end the test with
    // the codec's message.
    ASSERT_TRUE(Codec<ReverbPreset>::Read("hangar", zone->preset, {}, error)) << error;
    zone->radius = 50.0f;
    SoundSource* source = AddSource("Clap", ToneClip("clap", 800.0f, 0.05f));

    // Tail: from 0.2 s after the clap (well past its 50 ms) for half a second.
    auto tail = [&] {
        // Each call plays the clap anew and runs 1.2 s, which covers the window that ends at 0.7
        // s. Run returns the frame it began at, so the window is counted from the clap.
        source->Play();
        const std::size_t start = Run(1.2);
        return Rms(mix, start + At(0.2), start + At(0.7));
    };
    const float wet = tail();
    // Switching off the zone's object must take the reverb away. The dry tail may hold at most a
    // hundredth of the wet one, which is 40 dB less.
    zoneObject->SetActive(false);
    const float dry = tail();
    EXPECT_GT(wet, 1e-3f);
    EXPECT_LT(dry, wet * 0.01f);

    // Listener outside the radius: dry again.
    zoneObject->SetActive(true);
    // The zone is active again but 200 units away with a radius of 50, so distance alone has to
    // keep the listener out of it.
    zoneObject->GetTransform().SetPosition({0.0f, 0.0f, 200.0f});
    EXPECT_LT(tail(), wet * 0.01f);
}

TEST_F(AudioFixture, TheCallGroupRemovesLowFrequencies) {
    // Plays the same tone through the given group and returns its loudness. It stops the source
    // before returning, so the next call hears only its own tone, whichever operand of the
    // divisions below is evaluated first.
    auto level = [&](float hz, const char* group) {
        SoundSource* source = AddSource("Line", ToneClip("tone", hz, 1.0f), group);
        source->Play();
        Run(0.1);
        const float rms = RmsOf(0.3);
        source->Stop();
        return rms;
    };
    // Dividing by the same tone through SFX cancels the tone's own level and leaves what the call
    // group does: 80 Hz must drop below a tenth, while 1500 Hz keeps more than 0.3.
    EXPECT_LT(level(80.0f, "OnCall") / level(80.0f, "SFX"), 0.1f);
    EXPECT_GT(level(1500.0f, "OnCall") / level(1500.0f, "SFX"), 0.3f);
}

TEST_F(AudioFixture, TheListenerFollowsTheMainCamera) {
    SceneObject* cameraObject = scene->CreateObject("Camera");
    cameraObject->AddComponent<Camera>();
    SoundSource* source = AddSource("Far", ToneClip("tone", 500.0f, 1.0f));
    source->spatial = true;
    source->loop = true;
    source->GetTransform().SetPosition({0.0f, 0.0f, 40.0f});
    source->Play();
    Run(0.1);
    const float far = RmsOf(0.2);
    // The camera goes from 40 units away from the source to 1 unit, and the frames run next carry
    // the listener along before the second measurement.
    cameraObject->GetTransform().SetPosition({0.0f, 0.0f, 39.0f});
    Run(0.05);
    const float near = RmsOf(0.2);
    EXPECT_GT(near, far * 10.0f);
    // Without this a silent far position would satisfy the tenfold comparison by itself.
    EXPECT_GT(far, 0.0f);
}

// Of the views on the screen the deepest is heard from; one drawing into a texture (a mirror's hidden
// camera) never is, however deep.
TEST_F(AudioFixture, TheListenerIsTheDeepestViewOnTheScreen) {
    SoundSource* source = AddSource("Far", ToneClip("tone", 500.0f, 1.0f));
    source->spatial = true;
    source->loop = true;
    source->GetTransform().SetPosition({0.0f, 0.0f, 40.0f});
    // Returns the object so that the test can switch single views off while the source keeps
    // playing.
    auto view = [&](const char* name, float z, float depth, bool toScreen) {
        SceneObject* o = scene->CreateObject(name);
        o->GetTransform().SetPosition({0.0f, 0.0f, z});
        auto* v = o->AddComponent<ViewProbe>();
        v->depth = depth;
        v->toScreen = toScreen;
        return o;
    };
    view("Screen", 0.0f, 0.0f, true);
    SceneObject* nearScreen = view("NearScreen", 39.0f, 1.0f, true);
    // It stands where NearScreen stands and is deeper still, so the first measurement cannot tell
    // the two apart. Only switching NearScreen off shows which one was heard.
    SceneObject* nearTexture = view("NearTexture", 39.0f, 5.0f, false);
    source->Play();
    Run(0.1);
    const float near = RmsOf(0.2);
    // The choice now falls to Screen, 40 units from the source. Were the texture's view eligible,
    // its depth of 5 would win and the level would stay near.
    nearScreen->SetActive(false);
    Run(0.05);
    const float far = RmsOf(0.2);
    EXPECT_GT(near, far * 10.0f) << "the deeper screen view is heard from, not the texture's";
    nearTexture->SetActive(false);
    Run(0.05);
    // Removing the texture's view changes nothing, since it was not the listener before either.
    EXPECT_NEAR(RmsOf(0.2), far, far * 0.1f);
}

TEST_F(AudioFixture, SwappingTheClipOfAPlayingSourceStopsItButNotItsOneShots) {
    SoundSource* source = AddSource("Phone", ToneClip("ring", 700.0f, 5.0f));
    source->loop = true;
    source->Play();
    source->PlayOneShot(ToneClip("click", 900.0f, 2.0f));
    Run(0.1);
    // SetClip ends the voice of the old clip and does not start the new one; that takes the Play
    // below.
    source->SetClip(ToneClip("scary", 300.0f, 5.0f));
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_GT(RmsOf(0.2), 0.05f) << "the one-shot plays on";
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    // One voice is the new clip and the other the click, which is only about 0.3 s into its 2 s.
    EXPECT_EQ(audio.LiveVoices(), 2u);
}

TEST_F(AudioFixture, EverySoundIsTraced) {
    std::ostringstream lines;
    // The trace writes into a local stream, so it is closed below before the lines are read and
    // before the stream goes out of scope.
    engine.Context().trace.OpenStream(&lines);
    SoundSource* source = AddSource("Phone", ToneClip("ringtone", 700.0f, 1.0f));
    source->volume = 0.3f;
    source->Play();
    source->PlayOneShot(ToneClip("click", 900.0f, 0.1f), 0.5f);
    source->Stop();
    SoundSource* helper = AddSource("Helper", ToneClip("hidden", 500.0f, 0.1f));
    // A source on a hidden object plays without a trace line, which is why the five sound calls
    // here leave four events.
    helper->Owner().SetHiddenFromHierarchy(true);
    helper->Play();
    PlayClipAtPoint(engine.Context(), ToneClip("thunder1", 60.0f, 0.5f), {1.0f, 2.0f, 3.0f}, 0.8f);
    engine.Context().trace.Close();
    std::vector<Json> events;
    std::istringstream in(lines.str());
    for (std::string line; std::getline(in, line);) events.push_back(Json::parse(line));
    ASSERT_EQ(events.size(), 4u);
    // A one-shot is traced with its own scale, 0.5, and not multiplied by the source's 0.3. Stop
    // gives one line, for the main clip. The numbers are compared exactly, so a float 0.3 must be
    // written as 0.3 and not with its rounding error.
    const std::vector<Json> expected = {
        {{"ev", "sound"}, {"src", "Phone"}, {"op", "play"}, {"clip", "ringtone"}, {"vol", 0.3}},
        {{"ev", "sound"}, {"src", "Phone"}, {"op", "oneshot"}, {"clip", "click"}, {"vol", 0.5}},
        {{"ev", "sound"}, {"src", "Phone"}, {"op", "stop"}, {"clip", "ringtone"}, {"vol", 0.3}},
        {{"ev", "sound"}, {"src", ""}, {"op", "at"}, {"clip", "thunder1"}, {"vol", 0.8}},
    };
    for (std::size_t i = 0; i < events.size(); ++i) {
        // The expected events hold no values for these two keys, so they are removed before the
        // comparison.
        events[i].erase("t");
        events[i].erase("f");
        EXPECT_EQ(events[i], expected[i]) << i;
    }
}

TEST_F(AudioFixture, APcmStreamPlaysWithGameTime) {
    std::string error;
    // An unknown group gives no stream and an error that names the group.
    EXPECT_EQ(audio.Open(2, 48000, "Nope", error), nullptr);
    EXPECT_THAT(error, HasSubstr("no mixer group 'Nope'"));
    std::unique_ptr<PcmStream> stream = audio.Open(1, 48000, "Music", error);
    ASSERT_NE(stream, nullptr) << error;
    std::vector<float> samples(48000 / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * std::sin(0.05f * static_cast<float>(i));
    // Pushes 24000 samples in blocks of 1024. The min shortens the last block to 448, as 23 full
    // blocks hold 23552.
    for (std::size_t at = 0; at < samples.size(); at += 1024)
        stream->Push(samples.data() + at, std::min<std::size_t>(1024, samples.size() - at));
    // Nothing has been rendered since the pushes, so the whole half second is still queued.
    EXPECT_EQ(stream->QueuedFrames(), samples.size());

    EXPECT_GT(RmsOf(0.25), 0.1f);
    // RmsOf itself advances the game by the time it measures, so 0.25 s has been played and about
    // 12000 frames remain. Both may be off by one frame of game time.
    EXPECT_NEAR(stream->PlayedSeconds(), 0.25, kDt);
    EXPECT_NEAR(static_cast<double>(stream->QueuedFrames()), 0.25 * 48000, 48000 * kDt);
    stream->SetPaused(true);
    const double held = stream->PlayedSeconds();
    EXPECT_EQ(RmsOf(0.1), 0.0f);
    EXPECT_EQ(stream->PlayedSeconds(), held);
    stream->SetPaused(false);
    // Only 0.25 s of sound is left for this 0.5 s run. The stream's clock must stop at 0.5 s with
    // its last sample and not go on to 0.75.
    Run(0.5);
    EXPECT_NEAR(stream->PlayedSeconds(), 0.5, 1e-3);
    EXPECT_EQ(stream->QueuedFrames(), 0u);
}

TEST_F(AudioFixture, ALongClipStreamsFromItsFile) {
    const std::filesystem::path file = std::filesystem::path(NC_TEST_TMP) / "audio" / "long.wav";
    // One second beyond the limit, so Decode has to choose streaming and keep no samples in
    // memory.
    WriteWav(file, Tone(200.0f, SoundClip::kStreamAboveSeconds + 1.0f));
    std::string error;
    std::shared_ptr<SoundClip> clip = SoundClip::Decode(file, error);
    ASSERT_TRUE(clip) << error;
    EXPECT_TRUE(clip->Streamed());
    EXPECT_TRUE(clip->Samples().empty());
    SoundSource* source = AddSource("Music", clip, "Music");
    source->pitch = 8.0f;  // 13 s of file in about 1.6 s
    source->Play();
    // At pitch 8 the clip ends after about 1.6 s: it still sounds through this window, and the 0.3
    // s after it carry it past the end.
    EXPECT_GT(RmsOf(1.5), 0.1f);
    Run(0.3);
    EXPECT_FALSE(source->IsPlaying());
    source->loop = true;
    source->Play();
    // Longer than one pass through the file, so the source can still be playing only if it went
    // back to the beginning.
    Run(2.0);
    EXPECT_TRUE(source->IsPlaying()) << "a looping stream rewinds its file";
    EXPECT_GT(RmsOf(0.2), 0.1f);
}

// A clip played at once after its load, while its worker may still be decoding it, waits for that
// clip and plays from its start: the mix is the same as for the samples decoded beforehand.
TEST_F(AudioFixture, AClipPlayedBeforeItsDecodeIsDoneStartsFromItsStart) {
    const std::vector<std::int16_t> tone = Tone(330.0f, 8.0f);
    const std::filesystem::path dir = std::filesystem::path(NC_TEST_TMP) / "early-play";
    WriteWav(dir / "tone.wav", tone);
    SoundSource* early = AddSource("Early", SoundClip::Load(NC_TEST_TMP, "early-play/tone.wav"));
    // Played straight after Load, with no wait for the decoding in between.
    early->Play();
    const std::size_t loaded = Run(0.5);
    early->Stop();
    // Half a second of quiet separates the two takes, so nothing of the first voice reaches the
    // second.
    Run(0.5);
    SoundSource* ready = AddSource("Ready", SoundClip::FromSamples("tone", tone, 1, 48000));
    ready->Play();
    const std::size_t decoded = Run(0.5);
    // Two silent takes would compare as equal too, so the first must be heard before the
    // comparison means anything.
    ASSERT_GT(Rms(mix, loaded, loaded + At(0.5)), 0.1f);
    EXPECT_TRUE(std::equal(mix.begin() + static_cast<std::ptrdiff_t>(loaded * 2),
                           mix.begin() + static_cast<std::ptrdiff_t>((loaded + At(0.5)) * 2),
                           mix.begin() + static_cast<std::ptrdiff_t>(decoded * 2)));
}

TEST_F(AudioFixture, ScenesSetSourcesUpAndEventsPlayClips) {
    const std::string scene = R"({"name": "room", "objects": [
        {"name": "Rain", "components": [{"type": "SoundSource", "clip": "sounds/rain_window.ogg",
            "outputAudioMixerGroup": "Music", "playOnAwake": true, "loop": true, "volume": 0.5}]},
        {"name": "Phone", "components": [{"type": "SoundSource", "outputAudioMixerGroup": "SFX"},
            {"type": "Probe", "onClick": [{"target": "#Phone:SoundSource", "op": "PlayClip",
                                          "arg": "sounds/phone_click.ogg"}]}]}]})";
    SceneData data;
    std::string error;
    ASSERT_TRUE(ParseSceneText(NC_SOURCE_DIR "/content", "scenes/room.json", scene, data, error)) << error;
    std::unique_ptr<Scene> made = InstantiateScene(engine.Context(), data, error);
    ASSERT_TRUE(made) << error;
    // Ownership moves to the engine below, so the plain pointer is taken first.
    Scene* room = made.get();
    engine.SetScene(std::move(made));
    auto* rain = room->Find("Rain")->GetComponent<SoundSource>();
    auto* phone = room->Find("Phone")->GetComponent<SoundSource>();
    // No frame has run yet: playOnAwake starts the source while the scene is being set.
    EXPECT_TRUE(rain->IsPlaying());
    EXPECT_EQ(rain->outputAudioMixerGroup.Name(), "Music");
    // The phone has no clip in the scene. The PlayClip event gives it one, named after the file
    // without folder and extension, and starts it.
    room->Find("Phone")->GetComponent<Probe>()->onClick.Invoke();
    EXPECT_EQ(phone->Clip()->Name(), "phone_click");
    EXPECT_TRUE(phone->IsPlaying());
    EXPECT_GT(RmsOf(0.2), 0.01f);

    // Rain is the name of an object here and not of a mixer group. The object stands on the text's
    // second line, which is the line the error must point to.
    const std::string badGroup = R"({"name": "room", "objects": [
        {"name": "Rain", "components": [{"type": "SoundSource", "outputAudioMixerGroup": "Rain"}]}]})";
    EXPECT_FALSE(ParseSceneText(NC_SOURCE_DIR "/content", "scenes/room.json", badGroup, data, error));
    EXPECT_THAT(error, HasSubstr("scenes/room.json:2:"));
    EXPECT_THAT(error, HasSubstr("outputAudioMixerGroup: no mixer group 'Rain'"));
}

TEST(AudioOutputTest, ADeviceRunWithoutADeviceFallsBackWithOneWarning) {
    std::vector<std::string> warnings;
    // The sink holds a reference to warnings, so it has to be removed before the test returns.
    const int sink = Log::AddSink([&](Log::Level level, std::string_view m) {
        if (level == Log::Level::Warning) warnings.emplace_back(m);
    });
    {
        AudioModule audio(AudioOutput::Device);
        EXPECT_NE(audio.Output(), AudioOutput::Silent);
        // A machine with a working device may give no warning at all. Only the fallback to
        // Loopback requires exactly one.
        EXPECT_LE(warnings.size(), 1u);
        if (audio.Output() == AudioOutput::Loopback) {
            EXPECT_EQ(warnings.size(), 1u);
        }
    }
    Log::RemoveSink(sink);
}

TEST(AudioOutputTest, TheSilentBackendKeepsPlayingStatesWithGameTime) {
    Engine engine(NC_SOURCE_DIR "/content");
    const auto modules = EngineBuilder().Audio(AudioOutput::Silent).Build(engine);
    auto made = std::make_unique<Scene>(engine.Context(), "quiet", 0);
    Scene* scene = made.get();
    engine.SetScene(std::move(made));
    auto* source = scene->CreateObject("Src")->AddComponent<SoundSource>();
    source->SetClip(ToneClip("tone", 440.0f, 0.5f));
    source->Play();
    // 25 frames are about 0.42 s, short of the clip's 0.5 s. The 10 after them bring it to about
    // 0.58 s, past the end, though nothing is rendered.
    for (int i = 0; i < 25; ++i) engine.Frame(1.0 / 60.0);
    EXPECT_TRUE(source->IsPlaying());
    for (int i = 0; i < 10; ++i) engine.Frame(1.0 / 60.0);
    EXPECT_FALSE(source->IsPlaying());
    // Called while the modules still exist; they are declared after the engine and so are
    // destroyed before it.
    engine.Shutdown();
}

}  // namespace
}  // namespace nc::test
