// The scare's timeline: 7 s after the call the lights go, 0.5 s later the scare, 5 s later light.
#include "game/levels/bedroom/LightJumpScareManager.h"

#include "engine/audio/AudioCodecs.h"
#include "engine/core/Register.h"
#include "game/ads/ScareHold.h"

namespace nc {

NC_COMPONENT(LightJumpScareManager)

void LightJumpScareManager::Tick() {
    // Once per visit: the sequence takes 7 s to set isLightOff, so that flag cannot latch it.
    if (scareStarted_ || isLightOff || !smartPhoneManager->callEnd) return;
    scareStarted_ = true;
    StartSequence(ToggleRoomLight(false));
}

Sequence LightJumpScareManager::ToggleRoomLight(bool toggle) {
    co_await WaitSeconds(kAfterCallSeconds);
    if (!playOneTime) {
        PlayAtCamera(lightOffSound);
        MarkScare(*this, "lights-out");
        StartSequence(PlayScareSound());
        breathManager->BreathScary();
        playOneTime = true;
    }
    SetLights(toggle);
    StartSequence(ResetLight());
    isLightOff = true;
}

Sequence LightJumpScareManager::PlayScareSound() {
    co_await WaitSeconds(kScareDelaySeconds);
    PlayAtCamera(jumpScareSound);
    MarkScare(*this, "jump-scare");
    voiceSrc->PlayClip(scareVoice);
}

Sequence LightJumpScareManager::ResetLight() {
    co_await WaitSeconds(kDarkSeconds);
    if (!playSecondTime) {
        PlayAtCamera(lightOffSound);
        breathManager->BreathNormale();
        playSecondTime = true;
    }
    SetLights(true);
}

void LightJumpScareManager::SetLights(bool on) {
    for (SceneObject* light : lights) light->SetActive(on);
}

void LightJumpScareManager::PlayAtCamera(const std::shared_ptr<SoundClip>& clip) {
    PlayClipAtPoint(Context(), clip, mainCamera->GetTransform().Position(), 1.0f);
}

}  // namespace nc
