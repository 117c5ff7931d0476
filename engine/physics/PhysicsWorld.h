// The collision world of a running engine: its colliders, and the queries the game makes of them.
// There are no rigid bodies: things move because their components move them.
#pragma once

#include "engine/core/Math.h"
#include "engine/physics/LayerMask.h"

#include <memory>
#include <utility>
#include <vector>

namespace nc {

class Collider;

// Whether a query meets trigger volumes. Queries ignore them unless asked.
enum class TriggerInteraction { Ignore, Collide };

struct RaycastHit {
    Vec3 point{};
    Vec3 normal{};  // of the surface hit, facing the query
    float distance = 0.0f;
    Collider* collider = nullptr;  // its Owner() gives the object and its tag
};

// A collider pressing into another: push by normal * depth to separate.
struct Penetration {
    Vec3 normal{};
    float depth = 0.0f;
    Collider* other = nullptr;
};

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Colliders join when enabled and leave when disabled (Collider does this itself).
    void Add(Collider& collider);
    void Remove(Collider& collider);
    bool Contains(const Collider& collider) const;
    // Colliders take up their objects' transforms here (each physics step, before triggers), so a
    // query sees where things were at the latest step.
    void SyncTransforms();
    // Takes up one collider's transform at once (a mover after its move).
    void Sync(Collider& collider);

    // The nearest surface along the ray within maxDistance; direction need not be normalised.
    bool RayCast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit,
                 LayerMask mask = LayerMask::DefaultRaycast(),
                 TriggerInteraction triggers = TriggerInteraction::Ignore) const;
    // Every collider touching the sphere, in the order they joined the world.
    std::vector<Collider*> OverlapSphere(Vec3 center, float radius, LayerMask mask = LayerMask::All(),
                                         TriggerInteraction triggers = TriggerInteraction::Ignore) const;
    // The first surface a sphere moving from `origin` along `direction` meets within maxDistance.
    // A surface the sphere already touches at the start is not reported.
    bool SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, RaycastHit& hit,
                    LayerMask mask = LayerMask::All(),
                    TriggerInteraction triggers = TriggerInteraction::Ignore) const;

    // For character movers: an upright capsule's sweep against every solid collider but `self`,
    // with hits on surfaces the motion leaves dropped; and what presses into `self` now.
    bool CapsuleCast(const Collider& self, Vec3 center, float radius, float height, Vec3 direction,
                     float maxDistance, RaycastHit& hit) const;
    std::vector<Penetration> Penetrations(const Collider& self) const;
    // A ray against one collider alone.
    bool RayCastCollider(const Collider& target, Vec3 origin, Vec3 direction, float maxDistance,
                         RaycastHit& hit) const;

    // Pairs (trigger, other) of trigger volumes and the solid colliders inside them now. Pairs of
    // a static trigger and a static collider never change and are left out.
    void TriggerOverlaps(std::vector<std::pair<Collider*, Collider*>>& out) const;

    // Every collider in the order they joined (debug drawing, navigation input).
    const std::vector<Collider*>& Colliders() const;

    struct Backend;

private:
    std::unique_ptr<Backend> backend_;
};

}  // namespace nc
