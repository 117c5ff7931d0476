// Light components: directional, point and spot lights, some casting shadows.
#pragma once

#include "engine/core/Object.h"

namespace nc {

enum class LightType { Directional, Point, Spot };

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
};

}  // namespace nc
