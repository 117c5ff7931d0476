// The world-space geometry of colliders as the rest of the engine needs it: the sizes their shapes
// take under a transform's scale, and triangles for the navigation mesh and the debug view.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace nc {

class Collider;

// A sphere scales with the largest axis of the scale.
float SphereRadius(float radius, Vec3 scale);
// An upright capsule: the radius scales with the larger horizontal axis, the height with Y, and
// the height is never less than the diameter.
void CapsuleExtent(const Collider& capsule, Vec3 scale, float& radius, float& height);

struct TriangleSoup {
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;  // three a triangle
};

// Appends the collider's surface in world space (round shapes as a coarse polyhedron).
void AppendWorldTriangles(const Collider& collider, TriangleSoup& out);
// A box `size` across around `center`, in the space `toWorld` maps from.
void AppendBoxTriangles(const Mat4& toWorld, Vec3 center, Vec3 size, TriangleSoup& out);

}  // namespace nc
