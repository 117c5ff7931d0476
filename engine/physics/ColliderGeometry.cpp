// Collider sizes under scale and their world-space triangles.
#include "engine/physics/ColliderGeometry.h"

#include "engine/physics/Collider.h"
#include "engine/geometry/Mesh.h"

#include <algorithm>
#include <cmath>

namespace nc {

// Turns colliders into world-space sizes and triangles. AppendWorldTriangles switches on the
// shape: boxes go through AppendBoxTriangles, spheres and capsules are sized first and then built
// by the shared AppendRound, and meshes copy their own triangles. Each path appends to the
// caller's soup and offsets its indices by the vertex count found on entry, so many colliders can
// share one soup.
float SphereRadius(float radius, Vec3 scale) {
    return std::fabs(radius) * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
}

void CapsuleExtent(const Collider& capsule, Vec3 scale, float& radius, float& height) {
    const auto& c = static_cast<const CapsuleCollider&>(capsule);
    radius = std::fabs(c.radius) * std::max(std::fabs(scale.x), std::fabs(scale.z));
    // With radius 0.5, height 2 and scale (3, 1, 1) the radius becomes 1.5 and the height rises
    // from 2 to 3, so the straight part is never negative.
    height = std::max(std::fabs(c.height * scale.y), 2.0f * radius);
}

namespace {

// A sphere or capsule as rings of points: `half` is the half-length of the straight part along Y.
void AppendRound(Vec3 origin, Quat rotation, float radius, float half, TriangleSoup& out) {
    constexpr int kSegments = 12, kRings = 6;
    const auto base = static_cast<std::uint32_t>(out.vertices.size());
    for (int ring = 0; ring <= kRings; ++ring) {
        const float polar = kPi * static_cast<float>(ring) / kRings;
        // Rings 0 to 3 are lifted by `half` and rings 4 to 6 lowered by it, so the band between 3
        // and 4 spans the straight part. A `half` of 0 gives a sphere.
        const float y = std::cos(polar) * radius + (ring <= kRings / 2 ? half : -half);
        const float r = std::sin(polar) * radius;
        for (int s = 0; s < kSegments; ++s) {
            const float a = 2.0f * kPi * static_cast<float>(s) / kSegments;
            out.vertices.push_back(origin + rotation * Vec3{std::cos(a) * r, y, std::sin(a) * r});
        }
    }
    for (int ring = 0; ring < kRings; ++ring)
        for (int s = 0; s < kSegments; ++s) {
            const auto at = [&](int rr, int ss) {
                // The modulo closes the ring: after segment 11 comes 12, which wraps to 0.
                return base + static_cast<std::uint32_t>(rr * kSegments + ss % kSegments);
            };
            out.indices.insert(out.indices.end(), {at(ring, s), at(ring + 1, s), at(ring + 1, s + 1)});
            out.indices.insert(out.indices.end(), {at(ring, s), at(ring + 1, s + 1), at(ring, s + 1)});
        }
}

}  // namespace

void AppendBoxTriangles(const Mat4& toWorld, Vec3 center, Vec3 size, TriangleSoup& out) {
    const auto base = static_cast<std::uint32_t>(out.vertices.size());
    for (int i = 0; i < 8; ++i) {
        // The low three bits of i pick the sign on x, y and z: corner 5 (binary 101) is +x, -y,
        // +z. kFaces relies on this numbering.
        const Vec3 corner{(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f};
        out.vertices.push_back(toWorld.MultiplyPoint(center + Scale(corner, size)));
    }
    // Two triangles a face, wound clockwise seen from outside.
    static constexpr std::uint32_t kFaces[36] = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                                                 2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
    for (std::uint32_t i : kFaces) out.indices.push_back(base + i);
}

void AppendWorldTriangles(const Collider& collider, TriangleSoup& out) {
    const Transform& t = collider.GetTransform();
    const Vec3 scale = t.LossyScale();
    const Vec3 origin = t.TransformPoint(collider.center);
    switch (collider.Shape()) {
        case ColliderShape::Box:
            AppendBoxTriangles(t.LocalToWorld(), collider.center,
                               static_cast<const BoxCollider&>(collider).size, out);
            break;
        case ColliderShape::Sphere:
            AppendRound(origin, t.Rotation(),
                        SphereRadius(static_cast<const SphereCollider&>(collider).radius, scale), 0.0f, out);
            break;
        case ColliderShape::Capsule: {
            float radius = 0.0f, height = 0.0f;
            CapsuleExtent(collider, scale, radius, height);
            // Half the height less one cap: height 2 and radius 0.5 leave 0.5 on either side of
            // the centre.
            AppendRound(origin, t.Rotation(), radius, height * 0.5f - radius, out);
            break;
        }
        case ColliderShape::Mesh: {
            const auto& mesh = static_cast<const MeshCollider&>(collider).mesh;
            // A collider with no mesh assigned adds nothing.
            if (!mesh) break;
            const auto base = static_cast<std::uint32_t>(out.vertices.size());
            const Mat4& m = t.LocalToWorld();
            for (const MeshVertex& v : mesh->Vertices())
                out.vertices.push_back(m.MultiplyPoint(v.position + collider.center));
            for (std::uint32_t i : mesh->Indices()) out.indices.push_back(base + i);
            break;
        }
    }
}

}  // namespace nc
