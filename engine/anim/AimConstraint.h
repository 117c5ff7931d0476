// Turns a node's forward (+Z) toward a point, within limits, with an offset rotation after the aim.
#pragma once

#include "engine/anim/Rig.h"

namespace nc {

class AimConstraint : public RigConstraint {
    NC_COMPONENT_BODY(AimConstraint)
public:
    NC_FIELD(SceneObject*, constrainedObject) = nullptr;  // the node it turns
    NC_FIELD(SceneObject*, aimTarget) = nullptr;          // the point it aims at
    NC_FIELD(Vec3, offset){};                             // Euler degrees, applied after the aim
    // The aim's yaw and pitch away from the animated pose, each clamped to [minLimit, maxLimit].
    NC_FIELD(float, minLimit) = -180.0f;
    NC_FIELD(float, maxLimit) = 180.0f;

protected:
    void Solve(float weight) override;

private:
    DrivenRotation driven_;
};

}  // namespace nc
