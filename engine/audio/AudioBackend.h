// What the audio module asks of a sound library: buffers, voices that play them, the listener, one
// reverb and, for a loopback device, the rendering of the mix into memory.
#pragma once

#include "engine/core/Math.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nc {

// A band-pass on a voice's direct path: overall, low-frequency and high-frequency gains (0..1).
struct BandPass {
    float gain = 1.0f;
    float gainLF = 1.0f;
    float gainHF = 1.0f;
};

struct VoiceParams {
    float gain = 1.0f;
    float pitch = 1.0f;
    bool looping = false;
    bool spatial = false;  // false: heard at the listener, unattenuated
    Vec3 position{};       // world space (left-handed), used when spatial
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    const BandPass* filter = nullptr;
    bool reverbSend = true;
};

enum class AudioOutput { Device, Loopback, Silent };

class AudioBackend {
public:
    using Id = unsigned;  // 0 is never a valid buffer or voice

    virtual ~AudioBackend() = default;
    virtual AudioOutput Output() const = 0;
    virtual int MixRate() const = 0;

    virtual Id NewBuffer() = 0;
    virtual void FillBuffer(Id buffer, const std::int16_t* pcm, std::size_t frames, int channels,
                            int rate) = 0;
    virtual void DeleteBuffer(Id buffer) = 0;

    // 0 when the library has no voice left.
    virtual Id NewVoice() = 0;
    virtual void DeleteVoice(Id voice) = 0;
    virtual void SetStaticBuffer(Id voice, Id buffer) = 0;
    virtual void QueueBuffer(Id voice, Id buffer) = 0;
    // Queued buffers the voice has finished with, oldest first; they leave the queue.
    virtual void TakeProcessed(Id voice, std::vector<Id>& done) = 0;
    virtual void Play(Id voice) = 0;
    virtual void Pause(Id voice) = 0;
    virtual void Stop(Id voice) = 0;
    virtual bool IsPlaying(Id voice) const = 0;
    // Frames played of the voice's current buffer.
    virtual std::size_t FrameOffset(Id voice) const = 0;
    virtual void SetParams(Id voice, const VoiceParams& params) = 0;

    virtual void SetListener(Vec3 position, Vec3 forward, Vec3 up) = 0;
    // An index of ReverbPresetNames(), or -1 for none.
    virtual void SetReverb(int preset) = 0;

    // Moves the mix on by `seconds`: a loopback device renders that much, in slices, calling
    // `between` after each so that streams stay fed; a real device plays on by itself.
    virtual void Advance(double seconds, const std::function<void()>& between) = 0;
    // Rendered frames (interleaved stereo floats) are appended here while set (loopback only).
    virtual void SetCapture(std::vector<float>* stereo) = 0;
};

// A device when one exists (Device), else the loopback renderer (Loopback, or at once when asked
// for it), else silence; `note` says why a fallback was taken.
std::unique_ptr<AudioBackend> OpenOpenAlBackend(AudioOutput wanted, std::string& note);
// Plays nothing, but keeps each voice's playing state and stream position with game time.
std::unique_ptr<AudioBackend> MakeSilentBackend();

// The reverb presets a zone may name, in the order SetReverb indexes them.
const std::vector<std::string>& ReverbPresetNames();

}  // namespace nc
