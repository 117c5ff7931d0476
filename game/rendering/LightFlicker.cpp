// Fluorescent flicker: a seeded stutter schedule driving a light's intensity and its panel's glow.
#include "game/rendering/LightFlicker.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "game/settings/ComfortSettingsManager.h"

#include <climits>
#include <algorithm>
#include <cmath>

namespace nc {

NC_COMPONENT(LightFlicker)

namespace {

// With reduced flashing a dropout only dims the tube to this share, and the light moves toward its
// target at this share of the way a second: the stutter keeps its rhythm without hard steps.
constexpr float kSoftDimLevel = 0.75f;
constexpr float kSoftRate = 12.0f;

std::shared_ptr<Material> Dimmed(const Material& glowing, float level) {
    std::shared_ptr<Material> dark = glowing.Clone();
    const Color e = glowing.GetColor("_EmissionColor");
    dark->SetColor("_EmissionColor", {e.r * level, e.g * level, e.b * level, e.a});
    return dark;
}

}  // namespace

void LightFlicker::OnStart() {
    if (!light) light = GetComponent<Light>();
    if (!light)
        Log::Warning("LightFlicker on " + Owner().Path() + ": no light to flicker");
    else
        baseIntensity_ = light->intensity;
    state_ = static_cast<std::uint32_t>(Context().random.Range(1, INT_MAX));
    if (panel && !panel->SharedMaterials().empty()) {
        // Panels share one glowing material (and so draw together); a dark copy stands in while off.
        glowing_ = panel->SharedMaterials()[0];
        dark_ = Dimmed(*glowing_, dimLevel);
        softDark_ = Dimmed(*glowing_, std::max(dimLevel, kSoftDimLevel));
    }
    StartSequence(Hum());
    StartSequence(Stutter());
}

float LightFlicker::Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ & 0xffffff) / static_cast<float>(0xffffff);
}

Sequence LightFlicker::Hum() {
    for (;;) {
        Show(off_);
        co_await WaitFrame();
    }
}

Sequence LightFlicker::Stutter() {
    for (;;) {
        // Bursts start at random moments, burstsPerMinute of them a minute on average.
        const float rate = std::max(burstsPerMinute, 1e-3f) / 60.0f;
        co_await WaitSeconds(-std::log(1.0f - 0.999f * Next()) / rate);
        for (float left = burstLength * (0.5f + Next()); left > 0.0f;) {
            off_ = Next() < 0.55f;
            const float hold = 0.03f + 0.1f * Next();
            co_await WaitSeconds(hold);
            left -= hold;
        }
        off_ = false;
    }
}

void LightFlicker::Show(bool dark) {
    const bool soft = ComfortSettingsManager::ReduceFlashing(Context());
    const float target =
        dark ? (soft ? std::max(dimLevel, kSoftDimLevel) : dimLevel) : 1.0f - shimmer * Next();
    level_ =
        soft ? level_ + (target - level_) * std::min(1.0f, kSoftRate * Context().time.deltaTime) : target;
    if (light) light->intensity = baseIntensity_ * level_;
    if (panel && glowing_ && !panel->materials.empty())
        panel->materials[0] = dark ? (soft ? softDark_ : dark_) : glowing_;
}

}  // namespace nc
