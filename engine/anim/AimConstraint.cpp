// The aim constraint.
#include "engine/anim/AimConstraint.h"

#include "engine/core/Register.h"

#include <cmath>

namespace nc {

NC_COMPONENT(AimConstraint, NC_BASE(RigConstraint))

void AimConstraint::Solve(float weight) {
    if (!constrainedObject || !aimTarget) return;
    Transform& node = constrainedObject->GetTransform();
    const Quat source = driven_.Source(node);
    const Quat parent = node.Parent() ? node.Parent()->Rotation() : Quat{};
    // The target's direction seen from the animated pose.
    const Vec3 d = (parent * source).Conjugate() * (aimTarget->GetTransform().Position() - node.Position());
    Quat aimed = source;
    if (d.LengthSquared() > 1e-12f) {
        const float lo = std::min(minLimit, maxLimit), hi = std::max(minLimit, maxLimit);
        const float yaw = std::clamp(std::atan2(d.x, d.z) * kRadToDeg, lo, hi);
        // Positive pitch looks down, as everywhere in the engine.
        const float pitch =
            std::clamp(std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kRadToDeg, lo, hi);
        aimed = source * Quat::Euler(pitch, yaw, 0.0f);
    }
    driven_.Write(node, Slerp(source, aimed * Quat::Euler(offset), weight));
}

}  // namespace nc
