// Tones, WAV files and a loopback engine for the audio tests: each test hears what it plays.
#pragma once

#include "engine/audio/AudioModule.h"
#include "engine/audio/SoundClip.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/setup/EngineBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace nc::test {

// Gives the audio tests known sounds and a way to measure what comes out. Tones become clips in
// memory or WAV files on disk; the fixture plays them through an engine whose mix is captured as
// interleaved stereo floats. Tests advance time in frames of 1/60 s, and each stretch played
// appends to that capture, so loudness can be measured between two frame positions. The capture
// must be detached before the buffer it fills goes away.
inline std::vector<std::int16_t> Tone(float hz, float seconds, float amplitude = 0.5f, int rate = 48000) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(seconds * static_cast<float>(rate)));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::int16_t>(amplitude * 32767.0f *
                                           std::sin(2.0f * std::numbers::pi_v<float> * hz *
                                                    static_cast<float>(i) / static_cast<float>(rate)));
    return out;
}

// The rate given here must equal the default rate of Tone, or the clip would play at another pitch
// and length.
inline std::shared_ptr<SoundClip> ToneClip(const std::string& name, float hz, float seconds) {
    return SoundClip::FromSamples(name, Tone(hz, seconds), 1, 48000);
}

// A 16-bit PCM WAV file, written by hand so the tests need no sound library.
inline void WriteWav(const std::filesystem::path& file, const std::vector<std::int16_t>& samples,
                     int channels = 1, int rate = 48000) {
    // An output stream creates the file but not its folders.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    // Writes the bytes as they lie in memory. WAV fields are little-endian, so this relies on a
    // little-endian machine.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The size of all that follows this field: 4 bytes for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, plus the samples.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    // Bytes per second, then bytes per frame: 48000 Hz mono gives 96000 and 2.
    u32(static_cast<std::uint32_t>(rate * channels * 2));
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

// Positions are frames, two floats each: frames 10 to 20 read floats 20 to 39 and divide by 20.
// The end is cut to what was captured, and an empty or reversed range gives 0 instead of dividing
// by zero.
inline float Rms(const std::vector<float>& stereo, std::size_t fromFrame, std::size_t toFrame) {
    toFrame = std::min(toFrame, stereo.size() / 2);
    if (toFrame <= fromFrame) return 0.0f;
    double sum = 0.0;
    for (std::size_t i = fromFrame * 2; i < toFrame * 2; ++i)
        sum += static_cast<double>(stereo[i]) * stereo[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>((toFrame - fromFrame) * 2)));
}

// An engine on the game's content (its mixer file) with the loopback renderer capturing the mix.
class AudioFixture : public ::testing::Test {
protected:
    static constexpr double kDt = 1.0 / 60.0;

    // The capture starts before any frame runs, so index 0 of the mix is the first frame rendered.
    // The scene pointer is taken before the engine receives ownership.
    AudioFixture() : engine(NC_SOURCE_DIR "/content"), modules(EngineBuilder().Audio().Build(engine)) {
        audio.CaptureMix(&mix);
        auto made = std::make_unique<Scene>(engine.Context(), "audio", 0);
        scene = made.get();
        engine.SetScene(std::move(made));
    }
    // The mix is declared after the engine and so destroyed before it; detaching first keeps the
    // renderer from writing into a dead vector.
    ~AudioFixture() override {
        audio.CaptureMix(nullptr);
        engine.Shutdown();
    }

    SoundSource* AddSource(const std::string& name, std::shared_ptr<SoundClip> clip,
                           const char* group = "SFX") {
        SceneObject* object = scene->CreateObject(name);
        auto* source = object->AddComponent<SoundSource>();
        source->SetClip(std::move(clip));
        source->outputAudioMixerGroup = audio.Mixers().Group(group);
        return source;
    }
    // Runs frames for `seconds` of game time and returns the frame index in the mix where they began.
    std::size_t Run(double seconds) {
        const std::size_t start = Frames();
        // The small margin absorbs rounding in the sum, so 0.5 s is 30 frames and not 31. A part
        // frame counts as a whole one.
        for (double t = 0.0; t < seconds - 1e-9; t += kDt) engine.Frame(kDt);
        return start;
    }
    std::size_t Frames() const { return mix.size() / 2; }
    // Turns seconds into mix frames, to be added to the start that Run returns.
    std::size_t At(double seconds) const { return static_cast<std::size_t>(seconds * audio.MixRate()); }
    // Loudness of what the next `seconds` of frames render.
    float RmsOf(double seconds) {
        // Moves the game on, so two calls in a row measure two successive stretches.
        const std::size_t start = Run(seconds);
        return Rms(mix, start, Frames());
    }
    bool SetDb(const char* mixer, const char* parameter, float db) {
        return audio.Mixers().SetFloat(audio.Mixers().Mixer(mixer), parameter, db);
    }

    Engine engine;
    std::unique_ptr<EngineModules> modules;
    // Bound when the fixture is built, so it must stay below modules.
    AudioModule& audio = modules->Audio();
    std::vector<float> mix;
    Scene* scene = nullptr;
};

}  // namespace nc::test
