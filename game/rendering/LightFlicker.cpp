// Fluorescent flicker: a seeded stutter schedule driving a light's intensity and its panel's glow.
#include "game/rendering/LightFlicker.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

#include <climits>

namespace nc {

NC_COMPONENT(LightFlicker)

void LightFlicker::OnStart() {
    if (!light) light = GetComponent<Light>();
    if (!light)
        Log::Warning("LightFlicker on " + Owner().Path() + ": no light to flicker");
    else
        baseIntensity_ = light->intensity;
    state_ = static_cast<std::uint32_t>(Random::Range(1, INT_MAX));
    if (panel && !panel->SharedMaterials().empty()) {
        // Panels share one glowing material (and so draw together); a dark copy stands in while off.
        glowing_ = panel->SharedMaterials()[0];
        dark_ = glowing_->Clone();
        const Color e = glowing_->GetColor("_EmissionColor");
        dark_->SetColor("_EmissionColor", {e.r * dimLevel, e.g * dimLevel, e.b * dimLevel, e.a});
    }
}

float LightFlicker::Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ & 0xffffff) / static_cast<float>(0xffffff);
}

void LightFlicker::Tick() {
    const float dt = Time::deltaTime;
    if (burstLeft_ > 0.0f) {
        burstLeft_ -= dt;
        toggleLeft_ -= dt;
        if (toggleLeft_ <= 0.0f) {
            off_ = Next() < 0.55f;
            toggleLeft_ = 0.03f + 0.1f * Next();
        }
        if (burstLeft_ <= 0.0f) off_ = false;
    } else if (Next() < burstsPerMinute / 60.0f * dt) {
        burstLeft_ = burstLength * (0.5f + Next());
        toggleLeft_ = 0.0f;
    }
    Show(off_);
}

void LightFlicker::Show(bool dark) {
    if (light) light->intensity = baseIntensity_ * (dark ? dimLevel : 1.0f - shimmer * Next());
    if (panel && glowing_ && !panel->materials.empty()) panel->materials[0] = dark ? dark_ : glowing_;
}

}  // namespace nc
