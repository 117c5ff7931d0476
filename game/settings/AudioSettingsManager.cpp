// Loading, defaulting and applying the three volumes.
#include "game/settings/AudioSettingsManager.h"

#include "engine/audio/AudioCodecs.h"
#include "engine/audio/AudioMixers.h"
#include "engine/core/Context.h"
#include "engine/core/Register.h"
#include "engine/prefs/Prefs.h"
#include "game/creature/RequiredLinks.h"
#include "game/settings/GameSettingsManager.h"

#include <algorithm>
#include <cmath>

namespace nc {

NC_COMPONENT(AudioSettingsManager, NC_OP(SetDefaultVolume), NC_OP(ChangeMasterVolume),
             NC_OP(ChangeMusicVolume), NC_OP(ChangeSfxVolume))

namespace {

// A damaged or hand-edited store may hold anything; a volume outside 0.0001..1 would send minus
// infinity or a boost to the mixer.
float Mended(float stored) {
    if (std::isnan(stored)) return AudioSettingsManager::kDefaultVolume;
    return std::clamp(stored, AudioSettingsManager::kMinVolume, 1.0f);
}

}  // namespace

float AudioSettingsManager::ToDecibels(float volume) {
    return 20.0f * std::log10(volume);
}

void AudioSettingsManager::OnStart() {
    if (!RequireLinks(*this, {{"masterScrollbar", masterScrollbar},
                              {"musicScrollbar", musicScrollbar},
                              {"SfxScrollbar", SfxScrollbar},
                              {"masterVoulumeValueText", masterVoulumeValueText},
                              {"musicVolumeValueText", musicVolumeValueText},
                              {"sfxVolumeValueText", sfxVolumeValueText},
                              {"gameAudioMixer", gameAudioMixer.IsSet() ? this : nullptr}}))
        return;
    const Prefs& prefs = Context().Get<Prefs>();
    if (prefs.HasKey("master") && prefs.HasKey("music") && prefs.HasKey("sfx"))
        LoadAudioDate();
    else
        SetDefaultVolume();
}

void AudioSettingsManager::SetDefaultVolume() {
    if (!Enabled()) return;  // switched off for want of its wiring (logged at start)
    for (const Channel& channel : {Master(), Music(), Sfx()}) {
        channel.slider->SetValue(kDefaultVolume);
        Apply(channel);
        Store(channel);
    }
}

void AudioSettingsManager::LoadAudioDate() {
    const Prefs& prefs = Context().Get<Prefs>();
    for (const Channel& channel : {Master(), Music(), Sfx()}) {
        channel.slider->SetValue(Mended(prefs.GetFloat(channel.key, kDefaultVolume)));
        Apply(channel);
    }
}

void AudioSettingsManager::Change(const Channel& channel) {
    if (!Enabled()) return;
    channel.slider->SetValue(std::clamp(channel.slider->value, kMinVolume, 1.0f));
    Apply(channel);
    Store(channel);
}

// The level and the label come from the slider as it reads back, not from the number it was given.
void AudioSettingsManager::Apply(const Channel& channel) {
    const float volume = channel.slider->value;
    channel.decibels = ToDecibels(volume);
    if (AudioMixers* mixers = Context().Find<AudioMixers>())
        mixers->SetFloat(gameAudioMixer, channel.parameter, channel.decibels);
    channel.label->SetText(GameSettingsManager::TwoDecimals(volume));
}

void AudioSettingsManager::Store(const Channel& channel) {
    Context().Get<Prefs>().SetFloat(channel.key, channel.slider->value);
}

}  // namespace nc
