// Rig weights and the constraints' shared frame.
#include "engine/anim/Rig.h"

#include "engine/core/Register.h"

#include <algorithm>

namespace nc {

NC_COMPONENT(Rig)
NC_COMPONENT(RigConstraint)

Quat DrivenRotation::Source(const Transform& node) {
    if (!hasWritten_ || node.LocalRotation() != written_) source_ = node.LocalRotation();
    return source_;
}

void DrivenRotation::Write(Transform& node, Quat rotation) {
    node.SetLocalRotation(rotation);
    written_ = node.LocalRotation();
    hasWritten_ = true;
}

void RigConstraint::OnEnable() {
    rigFound_ = false;
}

void RigConstraint::FindRig() {
    rig_ = nullptr;
    for (SceneObject* o = &Owner(); o && !rig_; o = o->Parent()) rig_ = o->GetComponent<Rig>();
    rigFound_ = true;
}

void RigConstraint::Apply() {
    // Looked up at the first frame, once every component of the scene is in place.
    if (!rigFound_) FindRig();
    float w = std::clamp(weight, 0.0f, 1.0f);
    if (Rig* rig = rig_.Get()) w *= rig->IsActiveAndEnabled() ? std::clamp(rig->weight, 0.0f, 1.0f) : 0.0f;
    Solve(w);
}

}  // namespace nc
