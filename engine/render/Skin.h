// A skinned mesh's pose: the joint objects that move its vertices, the matrices from the mesh's bind
// pose to each joint, and bounds that follow the pose.
#pragma once

#include "engine/core/Object.h"
#include "engine/geometry/Mesh.h"

#include <vector>

namespace nc {

// Sits beside the MeshRenderer of a skinned mesh. The joints are ordinary objects (a model's nodes),
// so whatever moves them (animation, rigs, game code) poses the mesh; the renderer reads the pose
// when it draws, after the frame's animation.
class Skin : public Component {
    NC_COMPONENT_BODY(Skin)
public:
    NC_FIELD(std::vector<SceneObject*>, joints);
    // One per joint: from the mesh's space to the joint's in the bind pose.
    NC_FIELD(std::vector<Mat4>, inverseBindMatrices);

    void OnCreate() override;

    // Whether this skin can pose `mesh`: the mesh has joints and weights, and names no joint past
    // this skin's (reported once when it does).
    bool Poses(const Mesh& mesh) const;
    // For each joint, the matrix that takes a bind-pose vertex of the mesh to where that joint puts it
    // now, in the space of this object (the renderer's model matrix comes after it).
    void JointMatrices(std::vector<Mat4>& out) const;
    // The world box around the posed mesh: a sphere about each joint that holds the vertices it
    // moves, as far out as they lie from it in the bind pose, scaled as the joint is now.
    Bounds WorldBounds(const Mesh& mesh) const;

private:
    struct Reach {
        const Mesh* mesh = nullptr;
        std::uint64_t version = 0;
        std::vector<float> radius;  // per joint, -1 for a joint that moves no vertex
        int highestJoint = -1;
    };
    const Reach& ReachOf(const Mesh& mesh) const;
    Mat4 Bind(std::size_t joint) const;

    mutable Reach reach_;
    mutable bool reported_ = false;
};

}  // namespace nc
