// The physics module: owns the collision world, provides it to components, and in every physics
// step takes up the transforms and delivers trigger enter events.
#pragma once

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace nc {

class PhysicsModule : public EngineModule {
public:
    void Attach(Engine& engine) override;
    void SceneEnding(Scene&) override { inside_.clear(); }
    PhysicsWorld& World() { return world_; }
    // The collision step: colliders follow their transforms, then triggers report who entered.
    void Step(Scene& scene);

private:
    using IdPair = std::pair<std::uint64_t, std::uint64_t>;  // trigger, other, by object id
    PhysicsWorld world_;
    // Pairs overlapping at the latest step, by id: a collider made where a destroyed one was is
    // still a newcomer.
    std::vector<IdPair> inside_;
    std::vector<std::pair<Collider*, Collider*>> now_;
};

}  // namespace nc
