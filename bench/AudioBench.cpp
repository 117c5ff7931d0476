// Audio costs through the loopback renderer: mixing a busy scene in real time, starting a one-shot,
// limiting a stinger.
#include "engine/audio/AudioModule.h"
#include "engine/audio/PeakLimiter.h"
#include "engine/audio/SoundClip.h"
#include "engine/core/Engine.h"
#include "engine/setup/EngineBuilder.h"

#include <benchmark/benchmark.h>

namespace nc {
namespace {

constexpr double kFrame = 1.0 / 60.0;

struct AudioScene {
    AudioScene() : engine(NC_CONTENT_DIR), modules(EngineBuilder().Audio().Build(engine)) {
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

// 32 looping 3D sources (a streamed one among them) in a reverb zone-free scene: the time to mix one
// frame of 1/60 s. The "realtime" counter is the CPU time per second of sound: 10 ms is 1 % of a core.
void BM_Audio_Mix32Sources(benchmark::State& state) {
    AudioScene s;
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
BENCHMARK(BM_Audio_Mix32Sources);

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

}  // namespace
}  // namespace nc
