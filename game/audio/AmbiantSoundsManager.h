// The bedroom's ambience: the rain and room-tone loops the scene starts, thunder at a steady pace
// with a random clip (the window flashing with it), the call's routing through the phone's mixer
// group, and the fade to silence once the player leaves.
#pragma once

#include "engine/audio/MixerLayout.h"
#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Object.h"
#include "game/levels/bedroom/LightningFlash.h"

#include <memory>
#include <vector>

namespace nc {

class AmbiantSoundsManager : public Component {
    NC_COMPONENT_BODY(AmbiantSoundsManager)
public:
    NC_FIELD(std::vector<SoundSource*>, ambientSrcs);
    NC_FIELD(MixerGroup, OnCall);  // its mixer exposes "vol"
    NC_FIELD(MixerGroup, music);   // its mixer exposes "musicVol"
    NC_FIELD(std::vector<std::shared_ptr<SoundClip>>, thunderSounds);
    NC_FIELD(SoundSource*, thunderSrc) = nullptr;
    NC_FIELD(float, thunderTimer) = 20.0f;
    NC_FIELD(bool, playThunderSound) = true;
    NC_FIELD(std::shared_ptr<SoundClip>, currentClip);
    NC_FIELD(float, volume) = 0.0f;                  // decibels: the music level when the call began
    NC_FIELD(LightningFlash*, lightning) = nullptr;  // the window's flash with each thunder (optional)

    void Tick() override { ThunderSound(); }

    void ComposeAmbient();  // the call begins: the ambience goes through OnCall at the music level
    void RestAmbient();     // the call is over: back to the music group
    // One tenth of the way toward `value` for every ambient source; called once a frame to fade.
    void BlendSoundVolume(float value);

private:
    void ThunderSound();
    Sequence AllowPlayNextThunderClip();
    float ReturnVolume();
};

}  // namespace nc
