// Light components: directional, point and spot lights, some casting shadows.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/render/Roster.h"

namespace nc {

enum class LightType { Directional, Point, Spot };
inline constexpr const char* kLightTypeNames[] = {"directional", "point", "spot"};
template <>
struct Codec<LightType> : NamedEnumCodec<LightType, kLightTypeNames, 3> {};

class Light : public Component {
    NC_COMPONENT_BODY(Light)
public:
    LightType lightType = LightType::Point;  // not "type": scene files use that for the component's own type
    Color color = Color::White();
    float intensity = 1.0f;
    float range = 10.0f;           // metres; point and spot lights fade out to nothing there
    float spotAngle = 30.0f;       // full cone, degrees
    float innerSpotAngle = 20.0f;  // full cone at full strength, degrees
    bool shadows = false;          // a key light: casts shadows when the quality preset has them
    int cullingMask = -1;          // layers lit

    void OnEnable() override;
    void OnDisable() override;
    ~Light() override;
};

}  // namespace nc
