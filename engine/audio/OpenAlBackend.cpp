// The OpenAL-soft backend: a device, or the loopback device that renders the mix into memory, with
// EFX for the reverb and the band-pass filters.
#include "engine/audio/AudioBackend.h"
#include "engine/core/Log.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx-presets.h>
#include <AL/efx.h>

#include <algorithm>
#include <cstdlib>
#include <array>
#include <unordered_map>

namespace nc {
namespace {

// Plays voices through OpenAL, either on a sound card or on a loopback device whose mix is
// rendered into memory. OpenOpenAlBackend tries the card, then the loopback, then the silent
// backend. Both openers hand their device to MakeContext, which makes a context current before it
// builds the backend, because the constructor already issues AL calls. Voices are AL sources,
// recycled rather than deleted when released, and they share one effect slot: SetParams decides
// whether a voice feeds it, SetReverb what it does.
struct NamedPreset {
    const char* name;
    EFXEAXREVERBPROPERTIES properties;
};

// A choice of the library's presets: rooms, corridors and the strange ones a horror game wants.
const std::array<NamedPreset, 24> kPresets{{
    {"generic", EFX_REVERB_PRESET_GENERIC},
    {"paddedcell", EFX_REVERB_PRESET_PADDEDCELL},
    {"room", EFX_REVERB_PRESET_ROOM},
    {"bathroom", EFX_REVERB_PRESET_BATHROOM},
    {"livingroom", EFX_REVERB_PRESET_LIVINGROOM},
    {"stoneroom", EFX_REVERB_PRESET_STONEROOM},
    {"auditorium", EFX_REVERB_PRESET_AUDITORIUM},
    {"concerthall", EFX_REVERB_PRESET_CONCERTHALL},
    {"cave", EFX_REVERB_PRESET_CAVE},
    {"arena", EFX_REVERB_PRESET_ARENA},
    {"hangar", EFX_REVERB_PRESET_HANGAR},
    {"carpetedhallway", EFX_REVERB_PRESET_CARPETEDHALLWAY},
    {"hallway", EFX_REVERB_PRESET_HALLWAY},
    {"stonecorridor", EFX_REVERB_PRESET_STONECORRIDOR},
    {"alley", EFX_REVERB_PRESET_ALLEY},
    {"city", EFX_REVERB_PRESET_CITY},
    {"parkinglot", EFX_REVERB_PRESET_PARKINGLOT},
    {"sewerpipe", EFX_REVERB_PRESET_SEWERPIPE},
    {"underwater", EFX_REVERB_PRESET_UNDERWATER},
    {"drugged", EFX_REVERB_PRESET_DRUGGED},
    {"dizzy", EFX_REVERB_PRESET_DIZZY},
    {"psychotic", EFX_REVERB_PRESET_PSYCHOTIC},
    {"factory_hall", EFX_REVERB_PRESET_FACTORY_HALL},
    {"smallwaterroom", EFX_REVERB_PRESET_SMALLWATERROOM},
}};

constexpr int kMixRate = 48000;
// The most frames rendered before Advance calls back, about 21 ms at 48000 Hz. It is a multiple of
// kRenderQuantum, so a full slice loses nothing to rounding.
constexpr std::size_t kSliceFrames = 1024;
// The loopback renders whole groups of four frames: OpenAL's reverb works four frames at a time and
// writes past its buffers when asked for any other count (a window's first, very short frame did).
constexpr std::size_t kRenderQuantum = 4;

// The engine is left-handed (Z forward), OpenAL right-handed (-Z forward).
void AlVector(ALenum param, Vec3 v, ALuint source) {
    alSource3f(source, param, v.x, v.y, -v.z);
}

class OpenAlBackend final : public AudioBackend {
public:
    OpenAlBackend(ALCdevice* device, ALCcontext* context, AudioOutput output)
        : device_(device), context_(context), output_(output) {
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        alGenAuxiliaryEffectSlots(1, &slot_);
        alGenEffects(1, &effect_);
        // If either is missing, both handles become 0 and the reverb is off: SetReverb returns at
        // once and SetParams sends nothing, while voices still play dry.
        if (alGetError() != AL_NO_ERROR) slot_ = effect_ = 0;
    }
    ~OpenAlBackend() override {
        for (auto& [voice, filter] : filters_) alDeleteFilters(1, &filter);
        for (ALuint s : freeSources_) alDeleteSources(1, &s);
        if (slot_) alDeleteAuxiliaryEffectSlots(1, &slot_);
        if (effect_) alDeleteEffects(1, &effect_);
        // A device cannot be closed while it still has a context, so the context goes first, and
        // it must not be current when destroyed. The deletions above need it current.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    AudioOutput Output() const override { return output_; }
    int MixRate() const override { return kMixRate; }

    Id NewBuffer() override {
        ALuint b = 0;
        alGenBuffers(1, &b);
        return b;
    }
    // alBufferData copies the samples, so the caller may reuse pcm afterwards. Its size is in
    // bytes: 100 stereo frames make 100 * 2 * 2 = 400.
    void FillBuffer(Id buffer, const std::int16_t* pcm, std::size_t frames, int channels, int rate) override {
        const ALenum format = channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        alBufferData(buffer, format, pcm, static_cast<ALsizei>(frames * channels * sizeof(std::int16_t)),
                     rate);
    }
    void DeleteBuffer(Id buffer) override {
        ALuint b = buffer;
        alDeleteBuffers(1, &b);
    }

    Id NewVoice() override {
        ALuint s = 0;
        if (!freeSources_.empty()) {
            s = freeSources_.back();
            freeSources_.pop_back();
            return s;
        }
        // Clears an error left by an earlier call, so that the check below reports only on
        // alGenSources. A result of 0 means that no source could be had.
        alGetError();
        alGenSources(1, &s);
        if (alGetError() != AL_NO_ERROR) return 0;
        return s;
    }
    void DeleteVoice(Id voice) override {
        // A playing source refuses a change of buffer, so it has to stop first. Buffer 0 then
        // releases a static buffer or the whole queue, and the next user of the source can choose
        // either way of playing.
        alSourceStop(voice);
        alSourcei(voice, AL_BUFFER, 0);
        alSourcei(voice, AL_DIRECT_FILTER, AL_FILTER_NULL);
        freeSources_.push_back(voice);
    }
    void SetStaticBuffer(Id voice, Id buffer) override {
        alSourcei(voice, AL_BUFFER, static_cast<ALint>(buffer));
    }
    void QueueBuffer(Id voice, Id buffer) override {
        ALuint b = buffer;
        alSourceQueueBuffers(voice, 1, &b);
    }
    void TakeProcessed(Id voice, std::vector<Id>& done) override {
        ALint processed = 0;
        alGetSourcei(voice, AL_BUFFERS_PROCESSED, &processed);
        for (ALint i = 0; i < processed; ++i) {
            ALuint b = 0;
            alSourceUnqueueBuffers(voice, 1, &b);
            done.push_back(b);
        }
    }
    void Play(Id voice) override { alSourcePlay(voice); }
    void Pause(Id voice) override { alSourcePause(voice); }
    void Stop(Id voice) override { alSourceStop(voice); }
    bool IsPlaying(Id voice) const override {
        ALint state = 0;
        alGetSourcei(voice, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }
    // The offset counts from the start of the oldest buffer still queued, processed ones included,
    // so it drops when TakeProcessed removes buffers.
    std::size_t FrameOffset(Id voice) const override {
        ALint offset = 0;
        alGetSourcei(voice, AL_SAMPLE_OFFSET, &offset);
        return static_cast<std::size_t>(std::max(offset, 0));
    }
    void SetParams(Id voice, const VoiceParams& p) override {
        alSourcef(voice, AL_GAIN, p.gain);
        alSourcef(voice, AL_PITCH, std::clamp(p.pitch, 0.01f, 10.0f));
        alSourcei(voice, AL_LOOPING, p.looping ? AL_TRUE : AL_FALSE);
        // A voice that isn't spatial sits at the listener's own position with no rolloff, so
        // neither moving nor turning the listener changes it.
        alSourcei(voice, AL_SOURCE_RELATIVE, p.spatial ? AL_FALSE : AL_TRUE);
        AlVector(AL_POSITION, p.spatial ? p.position : Vec3{}, voice);
        alSourcef(voice, AL_ROLLOFF_FACTOR, p.spatial ? 1.0f : 0.0f);
        // Between the two distances the clamped inverse model gives a gain of minDistance /
        // distance: a minimum of 2 halves it at 4. Past the maximum the gain stays level instead
        // of reaching zero. The floor keeps the reference distance above 0.
        alSourcef(voice, AL_REFERENCE_DISTANCE, std::max(p.minDistance, 0.01f));
        alSourcef(voice, AL_MAX_DISTANCE, std::max(p.maxDistance, p.minDistance));
        // A source takes over a filter's values when the filter is attached, so changed values are
        // heard only because this attaches it again on every call.
        alSourcei(voice, AL_DIRECT_FILTER,
                  static_cast<ALint>(p.filter ? Filter(voice, *p.filter) : AL_FILTER_NULL));
        // Send 0 is the single send that both contexts ask for. Pointing it at the null slot also
        // undoes an earlier send.
        const bool send = slot_ && p.reverbSend;
        alSource3i(voice, AL_AUXILIARY_SEND_FILTER, send ? static_cast<ALint>(slot_) : AL_EFFECTSLOT_NULL, 0,
                   AL_FILTER_NULL);
    }

    void SetListener(Vec3 position, Vec3 forward, Vec3 up) override {
        alListener3f(AL_POSITION, position.x, position.y, -position.z);
        const ALfloat orientation[6] = {forward.x, forward.y, -forward.z, up.x, up.y, -up.z};
        alListenerfv(AL_ORIENTATION, orientation);
    }
    // A preset is an index into kPresets and must stay below its size; a negative one takes the
    // effect off the slot. Repeating the current preset returns early, so this is cheap to call
    // every frame.
    void SetReverb(int preset) override {
        if (!slot_ || preset == preset_) return;
        preset_ = preset;
        if (preset < 0) {
            alAuxiliaryEffectSloti(slot_, AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
            return;
        }
        const EFXEAXREVERBPROPERTIES& r = kPresets[static_cast<std::size_t>(preset)].properties;
        alEffecti(effect_, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
        alEffectf(effect_, AL_EAXREVERB_DENSITY, r.flDensity);
        alEffectf(effect_, AL_EAXREVERB_DIFFUSION, r.flDiffusion);
        alEffectf(effect_, AL_EAXREVERB_GAIN, r.flGain);
        alEffectf(effect_, AL_EAXREVERB_GAINHF, r.flGainHF);
        alEffectf(effect_, AL_EAXREVERB_GAINLF, r.flGainLF);
        alEffectf(effect_, AL_EAXREVERB_DECAY_TIME, r.flDecayTime);
        alEffectf(effect_, AL_EAXREVERB_DECAY_HFRATIO, r.flDecayHFRatio);
        alEffectf(effect_, AL_EAXREVERB_DECAY_LFRATIO, r.flDecayLFRatio);
        alEffectf(effect_, AL_EAXREVERB_REFLECTIONS_GAIN, r.flReflectionsGain);
        alEffectf(effect_, AL_EAXREVERB_REFLECTIONS_DELAY, r.flReflectionsDelay);
        alEffectfv(effect_, AL_EAXREVERB_REFLECTIONS_PAN, r.flReflectionsPan);
        alEffectf(effect_, AL_EAXREVERB_LATE_REVERB_GAIN, r.flLateReverbGain);
        alEffectf(effect_, AL_EAXREVERB_LATE_REVERB_DELAY, r.flLateReverbDelay);
        alEffectfv(effect_, AL_EAXREVERB_LATE_REVERB_PAN, r.flLateReverbPan);
        alEffectf(effect_, AL_EAXREVERB_ECHO_TIME, r.flEchoTime);
        alEffectf(effect_, AL_EAXREVERB_ECHO_DEPTH, r.flEchoDepth);
        alEffectf(effect_, AL_EAXREVERB_MODULATION_TIME, r.flModulationTime);
        alEffectf(effect_, AL_EAXREVERB_MODULATION_DEPTH, r.flModulationDepth);
        alEffectf(effect_, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, r.flAirAbsorptionGainHF);
        alEffectf(effect_, AL_EAXREVERB_HFREFERENCE, r.flHFReference);
        alEffectf(effect_, AL_EAXREVERB_LFREFERENCE, r.flLFReference);
        alEffectf(effect_, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, r.flRoomRolloffFactor);
        alEffecti(effect_, AL_EAXREVERB_DECAY_HFLIMIT, r.iDecayHFLimit);
        // The slot copies the effect's values when it is attached, so the settings above are not
        // heard until this call, which must come last.
        alAuxiliaryEffectSloti(slot_, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(effect_));
    }

    // Turns seconds into rendered frames and calls between after each slice, so the caller can act
    // before the next is mixed. A sound card runs on its own clock, so for it this does nothing
    // and never calls between. A remainder waits for the next call: of 1026.5 pending frames, 1024
    // are rendered and 2.5 stay.
    void Advance(double seconds, const std::function<void()>& between) override {
        if (output_ != AudioOutput::Loopback) return;
        pending_ += seconds * kMixRate;
        while (pending_ >= kRenderQuantum) {
            const auto frames = static_cast<std::size_t>(std::min<double>(pending_, kSliceFrames)) /
                                kRenderQuantum * kRenderQuantum;
            scratch_.resize(frames * 2);
            alcRenderSamplesSOFT(device_, scratch_.data(), static_cast<ALCsizei>(frames));
            if (capture_) capture_->insert(capture_->end(), scratch_.begin(), scratch_.end());
            pending_ -= static_cast<double>(frames);
            between();
        }
    }
    // The vector is borrowed and Advance appends interleaved stereo to it, so it must outlive the
    // capture or be replaced with null first.
    void SetCapture(std::vector<float>* stereo) override { capture_ = stereo; }

private:
    // Each filtered voice keeps its own filter object, so that a group's values can change.
    ALuint Filter(Id voice, const BandPass& bandPass) {
        // A voice seen for the first time gets an entry of 0, meaning no filter yet. The entry
        // survives DeleteVoice, so a source that is handed out again finds its old filter.
        ALuint& filter = filters_[voice];
        if (!filter) {
            alGenFilters(1, &filter);
            alFilteri(filter, AL_FILTER_TYPE, AL_FILTER_BANDPASS);
        }
        alFilterf(filter, AL_BANDPASS_GAIN, bandPass.gain);
        alFilterf(filter, AL_BANDPASS_GAINLF, bandPass.gainLF);
        alFilterf(filter, AL_BANDPASS_GAINHF, bandPass.gainHF);
        return filter;
    }

    ALCdevice* device_;
    ALCcontext* context_;
    AudioOutput output_;
    ALuint slot_ = 0;
    ALuint effect_ = 0;
    int preset_ = -1;
    std::vector<ALuint> freeSources_;
    std::unordered_map<Id, ALuint> filters_;
    double pending_ = 0.0;
    std::vector<float> scratch_;
    std::vector<float>* capture_ = nullptr;
};

// Takes over the device: on failure it is closed here, so the openers must not close it again, and
// on success the backend closes it. The attributes are pairs of key and value, ended by a 0.
std::unique_ptr<AudioBackend> MakeContext(ALCdevice* device, const ALCint* attributes, AudioOutput output,
                                          std::string& why) {
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        why = "cannot make an OpenAL context";
        return nullptr;
    }
    return std::make_unique<OpenAlBackend>(device, context, output);
}

std::unique_ptr<AudioBackend> OpenDevice(std::string& why) {
    // The library's own complaints about a missing card would repeat ours; a user's setting wins.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        why = "no audio device";
        return nullptr;
    }
    if (!alcIsExtensionPresent(device, "ALC_EXT_EFX")) {
        alcCloseDevice(device);
        why = "the audio device has no EFX";
        return nullptr;
    }
    const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 1, 0};
    return MakeContext(device, attributes, AudioOutput::Device, why);
}

std::unique_ptr<AudioBackend> OpenLoopback(std::string& why) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        why = "OpenAL has no loopback device";
        return nullptr;
    }
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device) {
        why = "cannot open the OpenAL loopback device";
        return nullptr;
    }
    // No HRTF and no output limiter: the same input always renders the same samples.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 kMixRate,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 ALC_OUTPUT_LIMITER_SOFT,
                                 ALC_FALSE,
                                 ALC_MAX_AUXILIARY_SENDS,
                                 1,
                                 0};
    return MakeContext(device, attributes, AudioOutput::Loopback, why);
}

}  // namespace

// Always returns a backend, and writes the note only when it isn't the one asked for. If both
// openings fail, the loopback's reason has replaced the card's by the time the second note is
// written.
std::unique_ptr<AudioBackend> OpenOpenAlBackend(AudioOutput wanted, std::string& note) {
    std::string why;
    if (wanted == AudioOutput::Device) {
        if (auto device = OpenDevice(why)) return device;
        note = why + "; mixing to memory instead";
    }
    if (wanted != AudioOutput::Silent)
        if (auto loopback = OpenLoopback(why)) return loopback;
    if (wanted != AudioOutput::Silent) note = why + "; sound is silent";
    return MakeSilentBackend();
}

const std::vector<std::string>& ReverbPresetNames() {
    // Built once, on the first call, in the table's order, so a position in this list is the index
    // that SetReverb expects.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const NamedPreset& p : kPresets) out.emplace_back(p.name);
        return out;
    }();
    return names;
}

}  // namespace nc
