// A navigation mesh: built from triangles of walkable geometry, saved and restored as bytes, and
// asked for the nearest point on it. The crowd that walks it is NavCrowd.
#pragma once

#include "engine/core/Math.h"
#include "engine/physics/ColliderGeometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nc {

// What the mesh is built for, per scene (NavMeshSurface holds them in scene data).
struct NavMeshSettings {
    float agentRadius = 0.4f;
    float agentHeight = 2.0f;
    float agentClimb = 0.3f;  // the highest step an agent walks up
    float maxSlope = 45.0f;   // degrees
    float cellSize = 0.15f;   // horizontal resolution; finer is slower to build
    float cellHeight = 0.1f;
};

class NavMesh {
public:
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    static std::unique_ptr<NavMesh> Build(const TriangleSoup& geometry, const NavMeshSettings& settings,
                                          std::string& error);
    // From bytes that Data() gave; null with the reason when they are not a navigation mesh.
    static std::unique_ptr<NavMesh> FromData(const std::string& data, std::string& error);
    const std::string& Data() const { return data_; }

    // The nearest point on the mesh within `reach` metres of `point` (each axis).
    bool NearestPoint(Vec3 point, float reach, Vec3& out) const;
    int PolygonCount() const;
    // Each polygon's outline, for the debug view.
    void ForEachPolygon(const std::function<void(const std::vector<Vec3>&)>& fn) const;

    struct Backend;
    Backend& Get() const { return *backend_; }

private:
    NavMesh();
    std::unique_ptr<Backend> backend_;
    std::string data_;
};

}  // namespace nc
