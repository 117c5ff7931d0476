// Sound sources, one-shots and sounds at a point, each traced as it starts or stops.
#include "engine/audio/SoundSource.h"

#include "engine/audio/AudioCodecs.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Context.h"
#include "engine/core/Register.h"

#include <cmath>

namespace nc {

// Starts and stops the voices of a source through the audio module, keeping one handle for the
// main clip and a list for one-shots. Play replaces the main voice, while PlayOneShot adds to the
// list and leaves the main voice alone. Requests are traced before anything is checked, so the
// trace shows them even when the source is inactive or there is no audio module.
NC_COMPONENT(SoundSource, NC_OP(Play), NC_OP(Stop), NC_OP(PlayClip), NC_OP(OneShot))

namespace {

// {"ev": "sound", "src": ..., "op": "play|oneshot|stop|at", "clip": ..., "vol": ...}
void TraceSound(EngineContext& context, const std::string& source, const char* op,
                const std::shared_ptr<SoundClip>& clip, float volume) {
    if (!context.trace.Enabled()) return;
    // Four decimals keep 0.3 reading as 0.3 rather than as the float's full expansion.
    const double vol = std::round(static_cast<double>(volume) * 1e4) / 1e4;
    context.trace.Emit({{"ev", "sound"},
                        {"src", source},
                        {"op", op},
                        {"clip", clip ? clip->Name() : std::string()},
                        {"vol", vol}});
}

}  // namespace

SoundSource::~SoundSource() {
    StopVoices(true);
}

void SoundSource::OnEnable() {
    if (playOnAwake) Play();
}

void SoundSource::OnDisable() {
    // Calls StopVoices rather than Stop, so disabling a source adds no "stop" event to the trace.
    StopVoices(true);
}

void SoundSource::SetClip(std::shared_ptr<SoundClip> newClip) {
    StopVoices(false);
    clip = std::move(newClip);
}

void SoundSource::Play() {
    TraceOp("play", clip, volume);
    // Cuts the old voice before the active check, so Play on a disabled source still ends its main
    // clip but starts nothing.
    StopVoices(false);
    if (!IsActiveAndEnabled()) return;
    if (AudioModule* audio = Context().Find<AudioModule>()) main_ = audio->Start(*this, clip, 1.0f, false);
}

void SoundSource::Stop() {
    TraceOp("stop", clip, volume);
    StopVoices(true);
}

bool SoundSource::IsPlaying() const {
    const AudioModule* audio = Context().Find<AudioModule>();
    return audio && audio->IsPlaying(main_);
}

void SoundSource::PlayOneShot(const std::shared_ptr<SoundClip>& oneShot, float volumeScale) {
    TraceOp("oneshot", oneShot, volumeScale);
    AudioModule* audio = Context().Find<AudioModule>();
    if (!audio || !IsActiveAndEnabled()) return;
    // Handles of finished one-shots are dropped here, before each new start, so the list doesn't
    // grow with every shot ever played.
    std::erase_if(oneShots_, [audio](VoiceHandle v) { return !audio->IsPlaying(v); });
    // Slot 0 means no voice was started, so such a handle is not kept.
    if (const VoiceHandle v = audio->Start(*this, oneShot, volumeScale, true); v.slot) oneShots_.push_back(v);
}

void SoundSource::PlayClip(std::shared_ptr<SoundClip> newClip) {
    SetClip(std::move(newClip));
    Play();
}

// Objects hidden from the hierarchy (helpers made by code) stay out of the trace, as everywhere.
void SoundSource::TraceOp(const char* op, const std::shared_ptr<SoundClip>& what, float vol) const {
    if (!Owner().HiddenFromHierarchy()) TraceSound(Context(), Owner().Name(), op, what, vol);
}

// Play and SetClip pass false so that layered one-shots ring on; Stop, OnDisable and the
// destructor pass true. Resetting main_ makes the source forget its old voice.
void SoundSource::StopVoices(bool includeOneShots) {
    AudioModule* audio = Context().Find<AudioModule>();
    if (!audio) return;
    audio->Stop(main_);
    main_ = {};
    if (!includeOneShots) return;
    for (VoiceHandle v : oneShots_) audio->Stop(v);
    oneShots_.clear();
}

void PlayClipAtPoint(EngineContext& context, const std::shared_ptr<SoundClip>& clip, Vec3 position,
                     float volume, const MixerGroup& group) {
    TraceSound(context, "", "at", clip, volume);
    if (AudioModule* audio = context.Find<AudioModule>()) audio->StartAt(clip, position, volume, group);
}

}  // namespace nc
