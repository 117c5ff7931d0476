// The scare's timeline: 7 s after the call the lights go, 0.5 s later the scare, 5 s later light.
#include "game/levels/bedroom/LightJumpScareManager.h"

#include "engine/audio/AudioCodecs.h"
#include "engine/core/Context.h"
#include "engine/core/Register.h"
#include "engine/render/Light.h"
#include "game/ads/ScareHold.h"
#include "game/settings/ComfortSettingsManager.h"

namespace nc {

// Polls the phone's callEnd each frame and then runs one chain of sequences: darkness at 7 s, the
// scare at 7.5 s and light again from 12 s. Both switches go through SetLights, which either
// toggles the objects at once or fades them when reduced flashing is on.
NC_COMPONENT(LightJumpScareManager)

void LightJumpScareManager::OnStart() {
    for (SceneObject* light : lights) {
        // An entry without a Light still pushes a 0, keeping baseIntensities_ index for index with
        // lights, as Dim relies on.
        const Light* l = light->GetComponent<Light>();
        baseIntensities_.push_back(l ? l->intensity : 0.0f);
    }
}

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
    // The dark period counts from the start of the switch-off, so a soft fade of 0.4 s is over
    // well before the lights return.
    StartSequence(ResetLight());
    isLightOff = true;
}

Sequence LightJumpScareManager::PlayScareSound() {
    co_await WaitSeconds(kScareDelaySeconds);
    PlayAtCamera(jumpScareSound, jumpScareGroup);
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
    if (ComfortSettingsManager::ReduceFlashing(Context())) return StartSequence(FadeLights(on));
    for (SceneObject* light : lights) light->SetActive(on);
}

Sequence LightJumpScareManager::FadeLights(bool on) {
    const float seconds = on ? kSoftOnSeconds : kSoftOffSeconds;
    // The objects go on before the ramp, and the first Dim sets share 0 before the sequence first
    // waits, so they don't appear at full brightness.
    if (on)
        for (SceneObject* light : lights) light->SetActive(true);
    for (float t = 0.0f; t < seconds; t += Context().time.deltaTime) {
        // At t = 0.1 of the 0.4 s fade-out the share is 0.75; at 0.75 of the 1.5 s fade-in it is
        // 0.5.
        Dim(on ? t / seconds : 1.0f - t / seconds);
        co_await WaitFrame();
    }
    // Ends a fade-in at exact full intensity. After a fade-out it restores the intensity with no
    // wait before the objects go off, so a later plain switch-on finds them bright.
    Dim(1.0f);
    if (!on)
        for (SceneObject* light : lights) light->SetActive(false);
}

void LightJumpScareManager::Dim(float share) {
    for (std::size_t i = 0; i < lights.size(); ++i)
        if (Light* l = lights[i]->GetComponent<Light>()) l->intensity = baseIntensities_[i] * share;
}

void LightJumpScareManager::PlayAtCamera(const std::shared_ptr<SoundClip>& clip, const MixerGroup& group) {
    PlayClipAtPoint(Context(), clip, mainCamera->GetTransform().Position(), 1.0f, group);
}

}  // namespace nc
