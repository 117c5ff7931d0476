// A camera rig that follows a target transform's position and rotation, shaken by procedural noise.
#pragma once

#include "engine/anim/NoiseProfile.h"
#include "engine/core/Object.h"

#include <memory>
#include <vector>

namespace nc {

// How much of every follow camera's noise reaches the screen, 0 (a still camera) to 1 (as authored):
// a comfort setting, provided by the animation module and read where the noise is applied.
struct CameraShake {
    float intensity = 1.0f;
};

class FollowCamera : public Component {
    NC_COMPONENT_BODY(FollowCamera)
public:
    NC_FIELD(SceneObject*, follow) = nullptr;
    NC_FIELD(std::shared_ptr<NoiseProfile>, noiseProfile);  // none: no noise
    NC_FIELD(float, amplitudeGain) = 1.0f;
    NC_FIELD(float, frequencyGain) = 1.0f;
    // A new profile or amplitude gain fades in over this time, so a switch never jumps.
    NC_FIELD(float, profileBlendTime) = 0.25f;
    NC_FIELD(int, seed) = 0;

    void SetNoise(std::shared_ptr<NoiseProfile> profile, float amplitude, float frequency);

    // Follows the target and adds this frame's noise; the animation stage calls it after the rigs.
    void Evaluate(float dt);
    // The offsets applied in the latest frame (the comfort intensity included), in the target's frame:
    // metres and Euler degrees.
    Vec3 PositionNoise() const { return positionNoise_; }
    Vec3 RotationNoise() const { return rotationNoise_; }

private:
    // A profile at a gain; while a new one fades in, the older ones fade out in the shares they had.
    struct Layer {
        std::shared_ptr<NoiseProfile> profile;
        float amplitude = 0.0f;
        float share = 1.0f;
    };

    std::vector<Layer> layers_;
    float fade_ = 1.0f;       // 0..1: how far the newest layer has come in
    double noiseTime_ = 0.0;  // advances at the frequency gain, so changing the gain never jumps
    Vec3 positionNoise_, rotationNoise_;
};

}  // namespace nc
