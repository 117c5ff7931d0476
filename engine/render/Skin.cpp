// The skin component: joint matrices from the joints' world transforms, and pose-following bounds.
#include "engine/render/Skin.h"

#include "engine/core/Log.h"
#include "engine/core/Register.h"

#include <algorithm>
#include <cmath>

namespace nc {

// Poses a skinned mesh from the current world transforms of its joint objects. ReachOf walks the
// mesh's weights and caches, per joint, how far the vertices it moves lie from it; Poses uses that
// result to refuse a mesh the skin cannot serve, and WorldBounds uses it to build a box without
// visiting vertices. JointMatrices reads the transforms afresh on each call.
NC_COMPONENT(Skin)

void Skin::OnCreate() {
    const std::string where = "skin on '" + Owner().Path() + "': ";
    if (joints.size() > kMaxSkinJoints)
        Log::Error(where + std::to_string(joints.size()) + " joints, more than the " +
                   std::to_string(kMaxSkinJoints) + " a skin may have; drawn unposed");
    else if (inverseBindMatrices.size() != joints.size())
        Log::Error(where + std::to_string(joints.size()) + " joints but " +
                   std::to_string(inverseBindMatrices.size()) + " inverse bind matrices");
}

Mat4 Skin::Bind(std::size_t joint) const {
    // A joint without an inverse bind matrix gets identity, so a short list, which OnCreate only
    // logs, is never read past its end.
    return joint < inverseBindMatrices.size() ? inverseBindMatrices[joint] : Mat4::Identity();
}

const Skin::Reach& Skin::ReachOf(const Mesh& mesh) const {
    // The cache holds one mesh, matched by address and version; another mesh or a new version
    // rebuilds it.
    if (reach_.mesh == &mesh && reach_.version == mesh.Version()) return reach_;
    reach_ = {&mesh, mesh.Version(), std::vector<float>(joints.size(), -1.0f), -1};
    const auto& skin = mesh.JointWeights();
    for (std::size_t v = 0; v < skin.size(); ++v)
        for (std::size_t k = 0; k < 4; ++k) {
            const float weight = (&skin[v].weights.x)[k];
            // An unused influence slot has no weight, so its joint index must not count.
            if (weight <= 0.0f) continue;
            const std::size_t joint = skin[v].joints[k];
            // Recorded before the range check below, so that Poses can see an index the skin
            // lacks.
            reach_.highestJoint = std::max(reach_.highestJoint, static_cast<int>(joint));
            if (joint >= joints.size()) continue;
            const Vec3 local = Bind(joint).MultiplyPoint(mesh.Vertices()[v].position);
            reach_.radius[joint] = std::max(reach_.radius[joint], local.Length());
        }
    return reach_;
}

bool Skin::Poses(const Mesh& mesh) const {
    if (mesh.JointWeights().empty() || joints.empty() || joints.size() > kMaxSkinJoints) return false;
    const Reach& reach = ReachOf(mesh);
    // The cast keeps the comparison signed: with no weighted vertex highestJoint is -1, which must
    // pass. With 3 joints, 2 passes and 3 fails.
    if (reach.highestJoint < static_cast<int>(joints.size())) return true;
    if (!reported_)
        Log::Error("skin on '" + Owner().Path() + "': mesh " + mesh.Path() + " names joint " +
                   std::to_string(reach.highestJoint) + ", the skin has " + std::to_string(joints.size()) +
                   "; drawn unposed");
    reported_ = true;
    return false;
}

void Skin::JointMatrices(std::vector<Mat4>& out) const {
    const Mat4 toObject = GetTransform().WorldToLocal();
    out.resize(joints.size());
    for (std::size_t j = 0; j < joints.size(); ++j)
        out[j] = joints[j] ? toObject * joints[j]->GetTransform().LocalToWorld() * Bind(j) : Mat4::Identity();
}

Bounds Skin::WorldBounds(const Mesh& mesh) const {
    const Reach& reach = ReachOf(mesh);
    bool any = false;
    Bounds box;
    for (std::size_t j = 0; j < joints.size(); ++j) {
        // A radius of 0 still counts: its vertices sit exactly on the joint.
        if (reach.radius[j] < 0.0f) continue;
        // A missing joint leaves its vertices where they are stored: about its place in the bind pose.
        const Mat4 world = joints[j] ? joints[j]->GetTransform().LocalToWorld()
                                     : GetTransform().LocalToWorld() * Bind(j).Inverse();
        // The longest transformed axis scales the radius: with radius 0.5, axes of length 1, 1 and
        // 2 and the joint at (3, 0, 0), the box runs from (2, -1, -1) to (4, 1, 1).
        float scale = 0.0f;
        for (int c = 0; c < 3; ++c)
            scale = std::max(scale, Vec3{world(0, c), world(1, c), world(2, c)}.Length());
        const Vec3 center = world.MultiplyPoint(Vec3::Zero());
        const Vec3 r = Vec3::One() * (reach.radius[j] * scale);
        const Bounds sphere{center - r, center + r};
        if (any)
            box.Encapsulate(sphere);
        else
            box = sphere;
        any = true;
    }
    return any ? box : mesh.LocalBounds().Transformed(GetTransform().LocalToWorld());
}

}  // namespace nc
