// Two-bone inverse kinematics: turns a root and a middle joint so that the tip reaches a target,
// or, out of reach, points straight at it.
#pragma once

#include "engine/anim/Rig.h"

namespace nc {

class TwoBoneIK : public RigConstraint {
    NC_COMPONENT_BODY(TwoBoneIK)
public:
    NC_FIELD(SceneObject*, root) = nullptr;  // the upper joint (shoulder)
    NC_FIELD(SceneObject*, mid) = nullptr;   // the middle joint (elbow), a child of root
    NC_FIELD(SceneObject*, tip) = nullptr;   // the end (hand), a child of mid
    NC_FIELD(SceneObject*, target) = nullptr;

protected:
    void Solve(float weight) override;

private:
    DrivenRotation drivenRoot_, drivenMid_;
};

}  // namespace nc
