// The follow camera and its noise layers.
#include "engine/anim/FollowCamera.h"

#include "engine/core/Context.h"
#include "engine/core/Register.h"

#include <algorithm>

namespace nc {

// Places the camera on its target each frame and adds noise to its position and rotation. SetNoise
// only stores settings; Evaluate compares them with the newest layer, starts a cross-fade when
// profile or amplitude differ, then sums the layers by weight and writes the transform.
NC_COMPONENT(FollowCamera)

void FollowCamera::SetNoise(std::shared_ptr<NoiseProfile> profile, float amplitude, float frequency) {
    noiseProfile = std::move(profile);
    amplitudeGain = amplitude;
    frequencyGain = frequency;
}

void FollowCamera::Evaluate(float dt) {
    // Changes are taken here, once a frame, so that only the last of several settings in a frame counts.
    if (layers_.empty() || layers_.back().profile != noiseProfile ||
        layers_.back().amplitude != amplitudeGain) {
        // Freezes the current weights as shares that still add up to 1. With a fade of 0.4, an old
        // layer of share 1 keeps 0.6 and the newest gets 0.4, so the sum does not jump when the
        // next layer enters at 0.
        for (std::size_t i = 0; i < layers_.size(); ++i)
            layers_[i].share = i + 1 == layers_.size() ? fade_ : layers_[i].share * (1.0f - fade_);
        std::erase_if(layers_, [](const Layer& l) { return l.share <= 0.0f; });
        layers_.push_back({noiseProfile, amplitudeGain, 1.0f});
        fade_ = layers_.size() == 1 ? 1.0f : 0.0f;
    }
    fade_ = profileBlendTime > 0.0f ? std::min(1.0f, fade_ + dt / profileBlendTime) : 1.0f;
    if (fade_ >= 1.0f) layers_.erase(layers_.begin(), layers_.end() - 1);
    noiseTime_ += static_cast<double>(dt) * std::max(0.0f, frequencyGain);

    const auto s = static_cast<std::uint32_t>(seed);
    const CameraShake* shake = Context().Find<CameraShake>();
    const float intensity = shake ? std::clamp(shake->intensity, 0.0f, 1.0f) : 1.0f;
    positionNoise_ = rotationNoise_ = {};
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        const Layer& l = layers_[i];
        if (!l.profile) continue;
        const float w =
            (i + 1 == layers_.size() ? fade_ : l.share * (1.0f - fade_)) * l.amplitude * intensity;
        positionNoise_ += l.profile->Position(noiseTime_, s) * w;
        rotationNoise_ += l.profile->Rotation(noiseTime_, s) * w;
    }
    if (!follow) return;
    const Transform& target = follow->GetTransform();
    const Quat rotation = target.Rotation();
    // The offset is turned by the target's rotation, so it shakes along the target's own axes.
    GetTransform().SetPosition(target.Position() + rotation * positionNoise_);
    GetTransform().SetRotation(rotation * Quat::Euler(rotationNoise_));
}

}  // namespace nc
