// Lightning: a storm of random strikes, each a few pulses of light and an afterglow.
#include "game/levels/bedroom/LightningFlash.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "game/settings/ComfortSettingsManager.h"

#include <algorithm>

namespace nc {

// An endless sequence waits a random interval, starts a strike and goes on waiting without
// following that strike to its end. Each strike is a sequence feeding a level from 0 to 1 into
// Show, which blends the light, fill and sky from the calm values stored at start.
NC_COMPONENT(LightningFlash, NC_OP(Strike))

void LightningFlash::OnStart() {
    if (!light) light = GetComponent<Light>();
    if (!light)
        Log::Warning("LightningFlash on " + Owner().Path() + ": no light to flash");
    else
        baseIntensity_ = light->intensity;
    if (fill) baseFill_ = fill->intensity;
    if (sky) baseSky_ = sky->GetMaterial().GetColor("_Color");
    StartSequence(Storm());
}

void LightningFlash::Strike() {
    // The setting is read for each strike, so a change applies from the next one.
    StartSequence(ComfortSettingsManager::ReduceFlashing(Context()) ? SoftFlash() : Flash());
}

Sequence LightningFlash::Storm() {
    Random& random = Context().random;
    for (;;) {
        // The max keeps the range from inverting: with 5 and 3 the wait is 5 s.
        co_await WaitSeconds(random.Range(minInterval, std::max(minInterval, maxInterval)));
        Strike();
    }
}

Sequence LightningFlash::Flash() {
    Random& random = Context().random;
    // The upper end is left out, giving one to three pulses.
    const int pulses = random.Range(1, 4);
    for (int i = 0; i < pulses; ++i) {
        Show(random.Range(0.6f, 1.0f));
        co_await WaitSeconds(random.Range(0.04f, 0.09f));
        Show(0.12f);
        co_await WaitSeconds(random.Range(0.05f, 0.16f));
    }
    const float afterglow = 0.3f;
    for (float left = afterglow; left > 0.0f; left -= Context().time.deltaTime) {
        Show(0.35f * left / afterglow);
        co_await WaitFrame();
    }
    // The loop stops without showing zero, so this returns everything to its calm values.
    Show(0.0f);
}

// One glow that swells and dies away, lower than a strike's pulses: the storm is still seen, but the
// room never jumps from dark to bright.
Sequence LightningFlash::SoftFlash() {
    constexpr float kRise = 0.35f, kFall = 1.2f, kPeak = 0.3f;
    for (float t = 0.0f; t < kRise + kFall; t += Context().time.deltaTime) {
        // Rises to 0.3 at 0.35 s, then falls: at t = 0.95 the level is 0.3 * (1 - 0.6 / 1.2) =
        // 0.15.
        Show(kPeak * (t < kRise ? t / kRise : 1.0f - (t - kRise) / kFall));
        co_await WaitFrame();
    }
    Show(0.0f);
}

void LightningFlash::Show(float flash) {
    // Works from the stored base rather than the current value, so repeated calls don't
    // accumulate. With base 1 and flashIntensity 5, a level of 0.5 gives 3.
    if (light) light->intensity = baseIntensity_ + (flashIntensity - baseIntensity_) * flash;
    if (fill) fill->intensity = baseFill_ + (fillIntensity - baseFill_) * flash;
    if (sky) {
        const float k = 1.0f + (skyBrightness - 1.0f) * flash;
        sky->GetMaterial().SetColor("_Color", {baseSky_.r * k, baseSky_.g * k, baseSky_.b * k, baseSky_.a});
    }
}

}  // namespace nc
