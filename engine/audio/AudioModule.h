// The audio module: the backend (device, loopback or silent), the mixers, the voices that sources,
// one-shots, sounds at a point and PCM streams play through, the listener and the reverb zones.
#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioMixers.h"
#include "engine/audio/PcmStream.h"
#include "engine/audio/SoundSource.h"
#include "engine/audio/WavWriter.h"
#include "engine/core/Engine.h"

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace nc {

class AudioReader;
class SoundClip;

// Why the whole output is silent, whatever the mixers' parameters say (they keep the player's
// volumes). Each reason holds on its own: an ad closing while the window is away stays silent.
enum class MuteReason : unsigned { FocusLost = 1u << 0, AdShowing = 1u << 1 };

class AudioModule final : public EngineModule, public PcmStreams {
public:
    // Device: a real device, falling back (with one warning) to the loopback renderer, then to
    // silence. Loopback: the mix is rendered into memory as game time passes (headless runs, tests).
    explicit AudioModule(AudioOutput wanted);
    ~AudioModule() override;

    void Attach(Engine& engine) override;
    void SceneEnding(Scene& scene) override;
    // Focus back ends a focus mute, whichever scene set it.
    void FocusChanged(bool focused) override;

    AudioOutput Output() const { return backend_->Output(); }
    int MixRate() const { return backend_->MixRate(); }
    AudioMixers& Mixers() { return *mixers_; }
    // Rendered frames (stereo, interleaved) are appended to `stereo` while set (loopback only).
    void CaptureMix(std::vector<float>* stereo) { backend_->SetCapture(stereo); }
    // Writes the mix to `file` (stereo float WAV at MixRate) as each frame renders it, until
    // FinishRecording; it takes the place of CaptureMix. False with the reason when the file cannot
    // be made or the mix is not rendered here (a real device or silence).
    bool RecordMix(const std::filesystem::path& file, std::string& error);
    // Completes the recording's file; false with the reason when it could not be written whole.
    bool FinishRecording(std::string& error);
    // Traced as {"ev": "mute", "why": "focus"|"ad", "on": ...} when a reason comes or goes.
    void SetMuted(MuteReason reason, bool muted);
    bool Muted() const { return muteReasons_ != 0; }
    // Moves the mix on by `seconds` at once, outside a frame (tests and benchmarks).
    void Advance(double seconds);

    // A voice for a source's clip (or one-shot, scaled), following the source each frame.
    VoiceHandle Start(SoundSource& owner, const std::shared_ptr<SoundClip>& clip, float scale, bool oneShot);
    VoiceHandle StartAt(const std::shared_ptr<SoundClip>& clip, Vec3 position, float volume,
                        const MixerGroup& group);
    void Stop(VoiceHandle voice);
    bool IsPlaying(VoiceHandle voice) const;
    std::size_t LiveVoices() const;

    std::unique_ptr<PcmStream> Open(int channels, int sampleRate, const std::string& group,
                                    std::string& error) override;

private:
    friend class ModulePcmStream;
    struct Voice;

    // False on the silent backend, which keeps every clock but is given no samples to mix.
    bool Mixed() const { return backend_->Output() != AudioOutput::Silent; }
    void FollowCamera(Scene& scene);
    void PickReverb(Scene& scene);
    void UpdateParams(Voice& v);
    void FeedStreams();
    void Feed(Voice& v);
    void Reap();
    Voice* Find(VoiceHandle handle);
    const Voice* Find(VoiceHandle handle) const;
    VoiceHandle NewVoice(const std::shared_ptr<SoundClip>& clip, int group);
    void Release(Voice& v);
    AudioBackend::Id BufferOf(const std::shared_ptr<SoundClip>& clip, const std::optional<PeakLimit>& limit);
    void QueuePcm(VoiceHandle handle, const float* interleaved, std::size_t frames);

    EngineContext* context_ = nullptr;
    AudioOutput wanted_;
    std::unique_ptr<AudioBackend> backend_;
    std::unique_ptr<AudioMixers> mixers_;
    std::vector<std::unique_ptr<Voice>> voices_;
    // A clip's samples as the library holds them: as they are, or through a limiter.
    struct ClipBuffer {
        std::shared_ptr<SoundClip> clip;
        std::optional<PeakLimit> limit;
        AudioBackend::Id buffer = 0;
    };
    std::vector<ClipBuffer> clipBuffers_;
    Vec3 listener_{};
    bool warnedNoVoice_ = false;
    unsigned muteReasons_ = 0;  // MuteReason bits
    std::unique_ptr<WavWriter> recording_;
    std::vector<float> recorded_;  // what the last Advance rendered, on its way to the recording
};

}  // namespace nc
