// Audio costs: mixing a busy scene in real time on the loopback renderer, the same scene on the
// unmixed clock of headless runs, starting a one-shot, limiting a stinger, loading a level's sounds.
#include "engine/audio/AudioModule.h"
#include "engine/audio/PeakLimiter.h"
#include "engine/audio/SoundClip.h"
#include "engine/core/Engine.h"
#include "engine/setup/EngineBuilder.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>

namespace nc {
namespace {

constexpr double kFrame = 1.0 / 60.0;

struct AudioScene {
    explicit AudioScene(AudioOutput output = AudioOutput::Loopback)
        : engine(NC_CONTENT_DIR), modules(EngineBuilder().Audio(output).Build(engine)) {
        auto made = std::make_unique<Scene>(engine.Context(), "bench", 0);
        scene = made.get();
        engine.SetScene(std::move(made));
    }
    ~AudioScene() { engine.Shutdown(); }
    SoundSource* Add(const char* clip, Vec3 at, bool loop) {
        auto* source = scene->CreateObject(clip)->AddComponent<SoundSource>();
        source->SetClip(SoundClip::Load(engine.ContentRoot(), std::string("sounds/") + clip + ".ogg"));
        source->outputAudioMixerGroup = audio.Mixers().Group("SFX");
        source->loop = loop;
        source->spatial = true;
        source->GetTransform().SetPosition(at);
        return source;
    }
    Engine engine;
    std::unique_ptr<EngineModules> modules;
    AudioModule& audio = modules->Audio();
    Scene* scene = nullptr;
};

// 32 looping 3D sources (a streamed one among them) in a reverb zone-free scene: the time to move
// one frame of 1/60 s on, mixed (Loopback) or on the unmixed clock of a headless run (Silent). The
// "realtime" counter is the CPU time per second of sound: 10 ms is 1 % of a core.
void BM_Audio_32Sources(benchmark::State& state, AudioOutput output) {
    AudioScene s(output);
    const char* clips[] = {"fluorescent_hum", "rain_window",      "heartbeat",  "clock_tick",
                           "breath_calm",     "creature_breath1", "door_knock", "phone_ringtone"};
    for (int i = 0; i < 32; ++i)
        s.Add(clips[i % 8], {static_cast<float>(i % 8) * 2.0f - 8.0f, 0.0f, static_cast<float>(i / 8) * 3.0f},
              true)
            ->Play();
    s.audio.Advance(kFrame);
    for (auto _ : state) s.audio.Advance(kFrame);
    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFrame,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_Audio_32Sources, Mixed, AudioOutput::Loopback);
BENCHMARK_CAPTURE(BM_Audio_32Sources, Unmixed, AudioOutput::Silent);

// Starting a one-shot of a clip already in memory; voices are freed outside the timing.
void BM_Audio_OneShotStart(benchmark::State& state) {
    AudioScene s;
    SoundSource* source = s.Add("footstep_wood1", {}, false);
    const std::shared_ptr<SoundClip> clip = source->Clip();
    source->PlayOneShot(clip);
    int started = 0;
    for (auto _ : state) {
        source->PlayOneShot(clip, 0.5f);
        if (++started % 64 == 0) {
            state.PauseTiming();
            source->Stop();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_Audio_OneShotStart);

// The limiter on the bedroom's jump-scare stinger (3 s, 44.1 kHz): the work done once, when the first
// limited voice of the clip starts.
void BM_Audio_LimitStinger(benchmark::State& state) {
    const std::shared_ptr<SoundClip> stinger =
        SoundClip::Load(NC_CONTENT_DIR, "sounds/jumpscare_stinger.ogg");
    for (auto _ : state) {
        std::vector<std::int16_t> samples = stinger->Samples();
        LimitPeaks(samples, stinger->Channels(), stinger->SampleRate(), {-12.0f});
        benchmark::DoNotOptimize(samples.data());
    }
}
BENCHMARK(BM_Audio_LimitStinger);

// Every sound file a scene or one of its prefabs names, once.
std::vector<std::string> SoundsOf(const std::string& sceneFile) {
    std::set<std::string> sounds, read;
    std::vector<std::string> files{sceneFile};
    const std::regex path(R"re("((sounds|prefabs)/[^"]+\.(ogg|wav|flac|json))")re");
    while (!files.empty()) {
        const std::string file = files.back();
        files.pop_back();
        if (!read.insert(file).second) continue;
        std::ifstream in(std::string(NC_CONTENT_DIR) + "/" + file);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::sregex_iterator m(text.begin(), text.end(), path), end; m != end; ++m) {
            if ((*m)[2] == "sounds")
                sounds.insert((*m)[1]);
            else
                files.push_back((*m)[1]);
        }
    }
    return {sounds.begin(), sounds.end()};
}

// A level's sounds as its load reads them, outside the asset cache so that each round decodes
// afresh. "cpu" is the loading thread's own time (what a load spends on sound before its first
// frame); "Time" runs until every clip's samples are in memory, on their workers.
void BM_Audio_LoadLevelSounds(benchmark::State& state, const char* sceneFile) {
    const std::vector<std::string> sounds = SoundsOf(sceneFile);
    for (auto _ : state) {
        std::vector<std::shared_ptr<SoundClip>> clips;
        for (const std::string& sound : sounds) {
            std::string error;
            clips.push_back(SoundClip::Decode(std::string(NC_CONTENT_DIR) + "/" + sound, error));
        }
        std::size_t frames = 0;
        for (const auto& clip : clips)
            if (clip && !clip->Streamed()) frames += clip->Samples().size();
        benchmark::DoNotOptimize(frames);
    }
    state.counters["clips"] = static_cast<double>(sounds.size());
}
BENCHMARK_CAPTURE(BM_Audio_LoadLevelSounds, Bedroom, "scenes/bedroom.json")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Audio_LoadLevelSounds, Maze, "scenes/backroom.json")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nc
