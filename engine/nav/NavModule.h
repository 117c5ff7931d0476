// The navigation module: builds (or loads from its cache) the navigation mesh of each scene when
// it becomes active, and moves the scene's agents on it every frame after the late ticks.
#pragma once

#include "engine/core/Engine.h"
#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshCache.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace nc {

class NavAgent;

class NavModule : public EngineModule {
public:
    // Meshes are cached in `cacheFolder` (see docs/navigation.md).
    explicit NavModule(std::filesystem::path cacheFolder);
    ~NavModule() override;

    void Attach(Engine& engine) override;
    void SceneActivated(Scene& scene) override;
    void SceneEnding(Scene& scene) override;

    // The active scene's mesh; null when it has none.
    const NavMesh* Mesh() const { return mesh_.get(); }
    bool MeshFromCache() const { return meshFromCache_; }
    NavCrowd* Crowd() const { return crowd_.get(); }
    // Builds the mesh of `scene` now from its static colliders (SceneActivated does this).
    void BuildFor(Scene& scene);
    void Update(float dt);

    void Join(NavAgent& agent);
    void Leave(NavAgent& agent);

private:
    void Place(NavAgent& agent);

    Engine* engine_ = nullptr;
    NavMeshCache cache_;
    std::unique_ptr<NavMesh> mesh_;
    bool meshFromCache_ = false;
    std::unique_ptr<NavCrowd> crowd_;
    std::vector<NavAgent*> agents_;  // in joining order
};

}  // namespace nc
