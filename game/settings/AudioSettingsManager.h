// The audio options page's three volumes: master, music and sound effects, each a slider with its
// label, sent to the game's mixer in decibels and kept in the preference store.
#pragma once

#include "engine/audio/MixerLayout.h"
#include "engine/core/Object.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"

namespace nc {

class AudioSettingsManager : public Component {
    NC_COMPONENT_BODY(AudioSettingsManager)
public:
    NC_FIELD(AudioMixer, gameAudioMixer);
    NC_FIELD(ui::Slider*, masterScrollbar) = nullptr;
    NC_FIELD(ui::Slider*, musicScrollbar) = nullptr;
    NC_FIELD(ui::Slider*, SfxScrollbar) = nullptr;
    NC_FIELD(ui::TextLabel*, masterVoulumeValueText) = nullptr;
    NC_FIELD(ui::TextLabel*, musicVolumeValueText) = nullptr;
    NC_FIELD(ui::TextLabel*, sfxVolumeValueText) = nullptr;
    // The levels last sent to the mixer, in decibels; 0 until the page has started.
    NC_FIELD(float, masterVolumeValue) = 0.0f;
    NC_FIELD(float, musicVolumeValue) = 0.0f;
    NC_FIELD(float, sfxVolumeValue) = 0.0f;

    static constexpr float kDefaultVolume = 0.7f;
    static constexpr float kMinVolume = 0.0001f;  // -80 dB, the mixer's silence

    void OnStart() override;
    void SetDefaultVolume();
    // The sliders' change handlers: each reads its own slider.
    void ChangeMasterVolume() { Change(Master()); }
    void ChangeMusicVolume() { Change(Music()); }
    void ChangeSfxVolume() { Change(Sfx()); }

    // 20 log10 of a linear volume.
    static float ToDecibels(float volume);

private:
    // Everything that belongs to one channel.
    struct Channel {
        ui::Slider* slider;
        ui::TextLabel* label;
        float& decibels;
        const char* parameter;
        const char* key;
    };
    Channel Master() {
        return {masterScrollbar, masterVoulumeValueText, masterVolumeValue, "masterVol", "master"};
    }
    Channel Music() { return {musicScrollbar, musicVolumeValueText, musicVolumeValue, "musicVol", "music"}; }
    Channel Sfx() { return {SfxScrollbar, sfxVolumeValueText, sfxVolumeValue, "sfxVol", "sfx"}; }

    void LoadAudioDate();
    void Change(const Channel& channel);
    void Apply(const Channel& channel);
    void Store(const Channel& channel);
};

}  // namespace nc
