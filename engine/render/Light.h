// Light components: directional, point and spot lights, some casting shadows.
#pragma once

#include "engine/core/Object.h"

namespace nc {

enum class LightType { Directional, Point, Spot };

// How a light meets the baked lighting. Realtime: always drawn (what flickers, toggles or moves).
// Baked: in the lightmaps, so renderers that have one skip it where the quality uses them. Mixed:
// baked at its scene intensity, and what it has beyond that at run time (a lightning flash) still
// lights those renderers.
enum class LightBake { Realtime, Baked, Mixed };

class Light : public Component {
    NC_COMPONENT_BODY(Light)
public:
    NC_FIELD(LightType,
             lightType) = LightType::Point;  // not "type": scene files use that for the component's own type
    NC_FIELD(Color, color) = Color::White();
    NC_FIELD(float, intensity) = 1.0f;
    NC_FIELD(float, range) = 10.0f;           // metres; point and spot lights fade out to nothing there
    NC_FIELD(float, spotAngle) = 30.0f;       // full cone, degrees
    NC_FIELD(float, innerSpotAngle) = 20.0f;  // full cone at full strength, degrees
    NC_FIELD(bool, shadows) = false;          // a key light: casts shadows when the quality preset has them
    NC_FIELD(int, cullingMask) = -1;          // layers lit
    NC_FIELD(LightBake, bake) = LightBake::Realtime;

    // The intensity the lightmaps hold, recorded when they are applied to the scene.
    float BakedIntensity() const { return bakedIntensity_; }
    void SetBakedIntensity(float intensity) { bakedIntensity_ = intensity; }

private:
    float bakedIntensity_ = 0.0f;
};

}  // namespace nc
