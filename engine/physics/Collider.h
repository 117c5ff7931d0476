// Colliders: the shapes that rays, overlaps, sweeps, triggers and character movers meet. They
// follow their object's transform and active flag; the object's layer is the collider's layer.
#pragma once

#include "engine/core/Object.h"

#include <memory>

namespace nc {

class Mesh;
class PhysicsWorld;

enum class ColliderShape { Box, Sphere, Capsule, Mesh };

class Collider : public Component {
    NC_COMPONENT_BODY(Collider)
public:
    NC_FIELD(bool, isTrigger) = false;
    // Kinematic colliders are expected to move (doors, the creature); static ones make the level
    // and its navigation mesh. Both follow their transforms.
    NC_FIELD(bool, kinematic) = false;
    NC_FIELD(Vec3, center) = {};  // in the object's local space

    ~Collider() override;
    void OnEnable() override;
    void OnDisable() override;

    virtual ColliderShape Shape() const = 0;
    PhysicsWorld* World() const { return world_; }

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    int slot_ = -1;  // the world's handle
};

// An axis-aligned box in local space, `size` across, scaled by the transform.
class BoxCollider : public Collider {
    NC_COMPONENT_BODY(BoxCollider)
public:
    NC_FIELD(Vec3, size) = {1.0f, 1.0f, 1.0f};
    ColliderShape Shape() const override { return ColliderShape::Box; }
};

// Scaled by the largest axis of the transform's scale.
class SphereCollider : public Collider {
    NC_COMPONENT_BODY(SphereCollider)
public:
    NC_FIELD(float, radius) = 0.5f;
    ColliderShape Shape() const override { return ColliderShape::Sphere; }
};

// Upright along the local Y axis; `height` includes both caps.
class CapsuleCollider : public Collider {
    NC_COMPONENT_BODY(CapsuleCollider)
public:
    NC_FIELD(float, radius) = 0.5f;
    NC_FIELD(float, height) = 2.0f;
    ColliderShape Shape() const override { return ColliderShape::Capsule; }
};

// The triangles of a mesh asset (a primitive name or a glTF file), read without any GPU.
class MeshCollider : public Collider {
    NC_COMPONENT_BODY(MeshCollider)
public:
    NC_FIELD(std::shared_ptr<Mesh>, mesh);
    ColliderShape Shape() const override { return ColliderShape::Mesh; }
};

}  // namespace nc
