// Loading, applying and storing the comfort options.
#include "game/settings/ComfortSettingsManager.h"

#include "engine/anim/FollowCamera.h"
#include "engine/audio/AudioCodecs.h"
#include "engine/audio/AudioMixers.h"
#include "engine/core/Context.h"
#include "engine/core/Register.h"
#include "engine/prefs/Prefs.h"
#include "game/settings/GameSettingsManager.h"

#include <algorithm>

namespace nc {

// Each option goes from the preference store to a static reader, then to the page and whatever it
// controls. OnStart shows and applies the stored values, while the Set handlers apply a new value
// and then store it. Reduced flashing is only painted and stored here, and is read back through
// ReduceFlashing.
NC_COMPONENT(ComfortSettingsManager, NC_OP(SetShake), NC_OP(SetScareComfort), NC_OP(SetReduceFlashing))

namespace {

// A missing store and a missing key both read as off; any number other than 0 reads as on.
bool StoredSwitch(const EngineContext& context, const char* key) {
    const Prefs* prefs = context.Find<Prefs>();
    return prefs && prefs->GetInt(key, 0) != 0;
}

}  // namespace

float ComfortSettingsManager::ShakeIntensity(const EngineContext& context) {
    const Prefs* prefs = context.Find<Prefs>();
    // A damaged or hand-edited store may hold anything: the setting stays what the slider can show.
    return prefs ? std::clamp(prefs->GetFloat(kShakeKey, 1.0f), 0.0f, 1.0f) : 1.0f;
}

bool ComfortSettingsManager::ScareComfort(const EngineContext& context) {
    return StoredSwitch(context, kScareComfortKey);
}

bool ComfortSettingsManager::ReduceFlashing(const EngineContext& context) {
    return StoredSwitch(context, kReduceFlashingKey);
}

void ComfortSettingsManager::OnStart() {
    const float shake = ShakeIntensity(Context());
    shakeSlider->SetValue(shake);
    ApplyShake(shake);
    ApplyScareComfort(ScareComfort(Context()));
    PaintSwitch(reduceFlashingOff, reduceFlashingOn, ReduceFlashing(Context()));
}

void ComfortSettingsManager::SetShake() {
    const float shake = std::clamp(shakeSlider->value, 0.0f, 1.0f);
    ApplyShake(shake);
    // With no stored key, 1.0 is not written but 0.6 is. Once the key exists 1.0 is written too,
    // or the old 0.6 would come back at the next start.
    Prefs& prefs = Context().Get<Prefs>();
    // A first run keeps the default out of the store, as the slider is only set to it.
    if (prefs.HasKey(kShakeKey) || shake != 1.0f) prefs.SetFloat(kShakeKey, shake);
}

void ComfortSettingsManager::SetScareComfort(int on) {
    ApplyScareComfort(on != 0);
    Context().Get<Prefs>().SetInt(kScareComfortKey, on != 0 ? 1 : 0);
}

void ComfortSettingsManager::SetReduceFlashing(int on) {
    PaintSwitch(reduceFlashingOff, reduceFlashingOn, on != 0);
    Context().Get<Prefs>().SetInt(kReduceFlashingKey, on != 0 ? 1 : 0);
}

// The camera noise may be absent from the scene, in which case only the label changes; the stored
// value still holds for later.
void ComfortSettingsManager::ApplyShake(float intensity) {
    if (CameraShake* shake = Context().Find<CameraShake>()) shake->intensity = intensity;
    shakeTextValue->SetText(GameSettingsManager::TwoDecimals(intensity));
}

void ComfortSettingsManager::ApplyScareComfort(bool on) {
    // An empty limit is passed when the switch is off, so no cap stays on the group. At the
    // default of -12 dB, peaks are held to about a quarter of full scale (10^(-12/20) is roughly
    // 0.25).
    if (AudioMixers* mixers = Context().Find<AudioMixers>())
        mixers->SetLimiter(scareGroup, on ? std::optional<PeakLimit>(PeakLimit{scareCapDb}) : std::nullopt);
    PaintSwitch(scareComfortOff, scareComfortOn, on);
}

// The two buttons get opposite looks from one value, so exactly one of the pair looks chosen.
void ComfortSettingsManager::PaintSwitch(SceneObject* off, SceneObject* on, bool value) {
    PaintButton(off, !value);
    PaintButton(on, value);
}

// Picture and label are painted independently, so a button lacking either still gets the other.
// The label is looked up by the child name "Label", and renaming that child leaves its colour
// unchanged.
void ComfortSettingsManager::PaintButton(SceneObject* button, bool active) {
    if (!button) return;
    if (auto* image = button->GetComponent<ui::Image>()) image->sprite = active ? activeSprite : defSprite;
    if (Transform* label = button->GetTransform().Find("Label"))
        if (auto* text = label->Owner().GetComponent<ui::TextLabel>())
            text->color = active ? activeColor : defColor;
}

}  // namespace nc
