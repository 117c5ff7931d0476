// The lights-out scare after the call: the click and darkness, the jump scare with the scared
// breathing, and the lights back five seconds later.
#pragma once

#include "engine/audio/MixerLayout.h"
#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Object.h"
#include "game/levels/bedroom/SmartPhoneManager.h"
#include "game/player/BreathManager.h"

#include <memory>
#include <vector>

namespace nc {

class LightJumpScareManager : public Component {
    NC_COMPONENT_BODY(LightJumpScareManager)
public:
    static constexpr float kAfterCallSeconds = 7.0f;
    static constexpr float kScareDelaySeconds = 0.5f;
    static constexpr float kDarkSeconds = 5.0f;

    NC_FIELD(std::vector<SceneObject*>, lights);
    NC_FIELD(std::shared_ptr<SoundClip>, lightOffSound);
    NC_FIELD(std::shared_ptr<SoundClip>, jumpScareSound);
    NC_FIELD(MixerGroup, jumpScareGroup);  // the scare's group, where scare comfort limits it
    NC_FIELD(SmartPhoneManager*, smartPhoneManager) = nullptr;
    NC_FIELD(BreathManager*, breathManager) = nullptr;
    NC_FIELD(SoundSource*, voiceSrc) = nullptr;
    NC_FIELD(std::shared_ptr<SoundClip>, scareVoice);
    NC_FIELD(bool, isLightOff) = false;  // stays set once the lights are back
    NC_FIELD(bool, playOneTime) = false;
    NC_FIELD(bool, playSecondTime) = false;
    NC_FIELD(SceneObject*, mainCamera) = nullptr;  // where the clicks and the scare are heard from

    // With reduced flashing the lights fade out and back in over these times instead of switching.
    static constexpr float kSoftOffSeconds = 0.4f;
    static constexpr float kSoftOnSeconds = 1.5f;

    void OnStart() override;
    void Tick() override;

private:
    Sequence ToggleRoomLight(bool toggle);
    Sequence ResetLight();
    Sequence PlayScareSound();
    void SetLights(bool on);
    Sequence FadeLights(bool on);
    void Dim(float share);  // every light at this share of its own intensity
    void PlayAtCamera(const std::shared_ptr<SoundClip>& clip, const MixerGroup& group = {});

    bool scareStarted_ = false;
    std::vector<float> baseIntensities_;  // per entry of lights; 0 where it holds no light
};

}  // namespace nc
