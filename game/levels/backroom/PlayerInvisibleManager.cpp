// The invisibility ability, run from the tick: while invisible, then the end test, then the
// fade-out, in that order every frame.
#include "game/levels/backroom/PlayerInvisibleManager.h"

#include "engine/audio/AudioCodecs.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/render/RenderCodecs.h"
#include "game/ads/RewardAd.h"
#include "game/settings/ComfortSettingsManager.h"

#include <algorithm>
#include <cstdio>

namespace nc {

NC_COMPONENT(PlayerInvisibleManager, NC_OP(InvisiblePlayer))

namespace {

constexpr float kTechnicolorAmount = 0.851f;
constexpr float kFrostScale = 12.6f;
constexpr float kEffectRate = 5.0f;  // share of the way to the target per second
// With reduced flashing the effects come and go more than twice as slowly and stop short of full strength.
constexpr float kSoftEffectRate = 2.0f;
constexpr float kSoftStrength = 0.6f;
constexpr float kEmptyFill = 0.03f;  // the button's fill at which the ability ends
constexpr float kMessageSeconds = 4.1f;
constexpr float kEffectsOffSeconds = 5.0f;
constexpr Color kBlack{0.0f, 0.0f, 0.0f, 1.0f};
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

float Blend(float value, float target, float t) {
    return value + (target - value) * std::clamp(t, 0.0f, 1.0f);
}

}  // namespace

void PlayerInvisibleManager::OnStart() {
    AbilityTime();  // a bad length is reported when the level starts, not at the first use
}

void PlayerInvisibleManager::Tick() {
    const float dt = Context().time.deltaTime;
    if (isPlayerInvisible) WhileInvisible(dt);
    EndTest();
    if (!isPlayerInvisible && technicolor->Enabled()) FadeOut(dt);
}

// The ability asks for its own ad, so that a press while invisible, or while a grant waits, starts
// none: the grant waits for the ad it asked for.
void PlayerInvisibleManager::InvisiblePlayer() {
    if (isPlayerInvisible || grantWaiting_) return;
    grantWaiting_ = true;
    if (RewardAd::instance) RewardAd::instance->ShowAd();
    StartSequence(MakePlayerInvisible());
}

void PlayerInvisibleManager::WhileInvisible(float dt) {
    invisibleBtnImage->SetColor(kBlack);
    // The factor is the progress before this frame's growth, so the fill holds in the first frame
    // and drains faster and faster.
    invisibleBtnImage->SetFillAmount(Blend(invisibleBtnImage->fillAmount, 0.0f, currentTime));
    technicolor->SetEnabled(true);
    frost->SetEnabled(true);
    const bool soft = ComfortSettingsManager::ReduceFlashing(Context());
    const float rate = (soft ? kSoftEffectRate : kEffectRate) * dt;
    const float strength = soft ? kSoftStrength : 1.0f;
    technicolor->amount = Blend(technicolor->amount, kTechnicolorAmount * strength, rate);
    frost->scale = Blend(frost->scale, kFrostScale * strength, rate);
    reverbDef->SetActive(false);
    reverbInvisible->SetActive(true);
    if (!invisibleUI->ActiveSelf() && countInvisibleShow == 0) AnnounceStart();
    if (currentTime < 1.0f) currentTime += dt / AbilityTime();
}

void PlayerInvisibleManager::EndTest() {
    if (invisibleBtnImage->fillAmount > kEmptyFill) return;
    invisibleBtnImage->SetColor(kWhite);
    invisibleBtnImage->SetFillAmount(1.0f);
    isPlayerInvisible = false;
    currentTime = 0.0f;
    if (!visibleUI->ActiveSelf() && countVisibleShow == 0) AnnounceEnd();
}

void PlayerInvisibleManager::FadeOut(float dt) {
    const float rate =
        (ComfortSettingsManager::ReduceFlashing(Context()) ? kSoftEffectRate : kEffectRate) * dt;
    technicolor->amount = Blend(technicolor->amount, 0.0f, rate);
    frost->scale = Blend(frost->scale, 0.0f, rate);
    if (effectsOffPending_) return;
    effectsOffPending_ = true;
    StartSequence(TurnOffEffects());
}

void PlayerInvisibleManager::AnnounceStart() {
    hintSrc->PlayOneShot(invisibleSound);
    countVisibleShow = 0;
    invisibleUI->SetActive(true);
    StartSequence(TurnUIOff(invisibleUI));
    countInvisibleShow = 1;
    counterClockSrc->SetClip(counterClockSound);
    counterClockSrc->loop = true;
    counterClockSrc->Play();
}

void PlayerInvisibleManager::AnnounceEnd() {
    hintSrc->PlayOneShot(visibleSound);
    countInvisibleShow = 0;
    visibleUI->SetActive(true);
    StartSequence(TurnUIOff(visibleUI));
    countVisibleShow = 1;
    counterClockSrc->Stop();
    reverbDef->SetActive(true);
    reverbInvisible->SetActive(false);
}

float PlayerInvisibleManager::AbilityTime() {
    if (abilityTime > 0.0f) return abilityTime;
    if (!abilityTimeReported_) {
        char message[160];
        std::snprintf(message, sizeof message,
                      "abilityTime must be above 0, not %g; the ability runs with %g s instead",
                      static_cast<double>(abilityTime), static_cast<double>(kMinAbilityTime));
        Log::Error("PlayerInvisibleManager on '" + Owner().Path() + "': " + message);
    }
    abilityTimeReported_ = true;
    return kMinAbilityTime;
}

Sequence PlayerInvisibleManager::MakePlayerInvisible() {
    co_await WaitUntil([] { return RewardAd::instance && RewardAd::instance->isRewardAdClose; });
    grantWaiting_ = false;
    isPlayerInvisible = true;
}

Sequence PlayerInvisibleManager::TurnUIOff(SceneObject* ui) {
    co_await WaitSeconds(kMessageSeconds);
    ui->SetActive(false);
}

// One at a time, and not over a new invisibility: a switch-off while the player is invisible again
// would blink the effects off for a frame.
Sequence PlayerInvisibleManager::TurnOffEffects() {
    co_await WaitSeconds(kEffectsOffSeconds);
    effectsOffPending_ = false;
    if (isPlayerInvisible) co_return;
    technicolor->SetEnabled(false);
    frost->SetEnabled(false);
}

}  // namespace nc
