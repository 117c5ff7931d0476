// Light components and their registration with the renderer.
#include "engine/render/Light.h"

namespace nc {

NC_COMPONENT(Light, NC_FIELD(lightType), NC_FIELD(color), NC_FIELD(intensity), NC_FIELD(range),
             NC_FIELD(spotAngle), NC_FIELD(innerSpotAngle), NC_FIELD(shadows), NC_FIELD(cullingMask))

void Light::OnEnable() {
    Roster<Light>::Join(this);
}
void Light::OnDisable() {
    Roster<Light>::Leave(this);
}
Light::~Light() {
    Roster<Light>::Leave(this);
}

}  // namespace nc
