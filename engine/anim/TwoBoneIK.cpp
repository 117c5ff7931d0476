// The two-bone IK solver: bend the middle joint until the chain spans the distance to the target,
// then swing the root so that the tip lies on the line to it.
#include "engine/anim/TwoBoneIK.h"

#include "engine/core/Register.h"

#include <cmath>

namespace nc {

NC_COMPONENT(TwoBoneIK, NC_BASE(RigConstraint))

namespace {

float AngleBetween(Vec3 a, Vec3 b) {  // radians
    return std::acos(std::clamp(Dot(a.Normalized(), b.Normalized()), -1.0f, 1.0f));
}

// The shortest rotation that turns direction a onto direction b.
Quat FromTo(Vec3 a, Vec3 b) {
    const Vec3 u = a.Normalized(), v = b.Normalized();
    const float d = Dot(u, v);
    if (d < -0.99999f) {  // opposite: any perpendicular axis
        const Vec3 axis = std::fabs(u.x) < 0.9f ? Cross(u, Vec3::Right()) : Cross(u, Vec3::Up());
        return Quat::AngleAxis(180.0f, axis);
    }
    const Vec3 c = Cross(u, v);
    return Quat{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

}  // namespace

void TwoBoneIK::Solve(float weight) {
    if (!root || !mid || !tip || !target) return;
    Transform& rootT = root->GetTransform();
    Transform& midT = mid->GetTransform();
    const Quat rootSource = drivenRoot_.Source(rootT);
    const Quat midSource = drivenMid_.Source(midT);
    rootT.SetLocalRotation(rootSource);
    midT.SetLocalRotation(midSource);

    const Vec3 a = rootT.Position(), b = midT.Position(), c = tip->GetTransform().Position();
    const Vec3 t = target->GetTransform().Position();
    const float upper = Distance(a, b), lower = Distance(b, c);
    if (upper < 1e-6f || lower < 1e-6f) return;
    // Out of reach the chain straightens toward the target; too close it folds as far as it can.
    const float eps = 1e-4f;
    const float span = std::clamp(Distance(a, t), std::fabs(upper - lower) + eps, upper + lower - eps);

    // Bend the middle joint to the angle that spans `span` (law of cosines).
    const float bendNow = AngleBetween(a - b, c - b);
    const float bendWanted = std::acos(
        std::clamp((upper * upper + lower * lower - span * span) / (2.0f * upper * lower), -1.0f, 1.0f));
    Vec3 axis = Cross(a - b, c - b);
    if (axis.LengthSquared() < 1e-10f) {  // a straight chain bends about the root's own side axis
        axis = Cross(a - b, rootT.Rotation() * Vec3::Up());
        if (axis.LengthSquared() < 1e-10f) axis = Cross(a - b, rootT.Rotation() * Vec3::Right());
    }
    midT.SetRotation(Quat::AngleAxis((bendWanted - bendNow) * kRadToDeg, axis) * midT.Rotation());

    // Swing the root so that the tip points at the target.
    const Vec3 tipNow = tip->GetTransform().Position();
    if ((t - a).LengthSquared() > 1e-12f) rootT.SetRotation(FromTo(tipNow - a, t - a) * rootT.Rotation());

    const Quat rootSolved = rootT.LocalRotation(), midSolved = midT.LocalRotation();
    drivenRoot_.Write(rootT, Slerp(rootSource, rootSolved, weight));
    drivenMid_.Write(midT, Slerp(midSource, midSolved, weight));
}

}  // namespace nc
