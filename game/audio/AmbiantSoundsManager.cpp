// Thunder on a fixed beat with a random clip; the ambience's routing and fade.
#include "game/audio/AmbiantSoundsManager.h"

#include "engine/audio/AudioCodecs.h"
#include "engine/audio/AudioMixers.h"
#include "engine/core/Context.h"
#include "engine/core/Register.h"

namespace nc {

// Each frame tries to play a random thunder clip; playing one closes playThunderSound until a
// timed sequence opens it again, thunderTimer seconds later. The other operations work on all of
// ambientSrcs, moving them between two mixer groups or easing their volume.
NC_COMPONENT(AmbiantSoundsManager, NC_OP(ComposeAmbient), NC_OP(RestAmbient), NC_OP(BlendSoundVolume))

void AmbiantSoundsManager::ThunderSound() {
    // A level without thunder clips simply has no thunder.
    if (!playThunderSound || thunderSounds.empty()) return;
    const int index = Context().random.Range(0, static_cast<int>(thunderSounds.size()));
    currentClip = thunderSounds[static_cast<std::size_t>(index)];
    thunderSrc->PlayClip(currentClip);
    if (lightning) lightning->Strike();
    playThunderSound = false;
    StartSequence(AllowPlayNextThunderClip());
}

Sequence AmbiantSoundsManager::AllowPlayNextThunderClip() {
    co_await WaitSeconds(thunderTimer);
    playThunderSound = true;
}

float AmbiantSoundsManager::ReturnVolume() {
    const AudioMixers* mixers = Context().Find<AudioMixers>();
    // GetFloat writes the level into the volume field, and ComposeAmbient uses that field rather
    // than the returned value.
    if (mixers && mixers->GetFloat(music.Mixer(), "musicVol", volume)) return volume;
    return 0.0f;
}

void AmbiantSoundsManager::ComposeAmbient() {
    ReturnVolume();
    AudioMixers* mixers = Context().Find<AudioMixers>();
    for (SoundSource* src : ambientSrcs) {
        if (mixers) mixers->SetFloat(OnCall.Mixer(), "vol", volume);
        src->outputAudioMixerGroup = OnCall;
    }
}

void AmbiantSoundsManager::RestAmbient() {
    for (SoundSource* src : ambientSrcs) src->outputAudioMixerGroup = music;
}

void AmbiantSoundsManager::BlendSoundVolume(float value) {
    // Each call leaves nine tenths of the gap: from 1 toward 0 the volume goes 0.9, 0.81, 0.729.
    for (SoundSource* src : ambientSrcs) src->volume += (value - src->volume) * 0.1f;
}

}  // namespace nc
