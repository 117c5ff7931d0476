// Colliders join the engine's collision world while they are active.
#include "engine/physics/Collider.h"

#include "engine/core/Context.h"
#include "engine/core/Register.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/geometry/MeshCodec.h"

namespace nc {

// Registers the collider component types and ties their place in the collision world to being
// enabled, disabled and destroyed.
NC_COMPONENT(Collider)
NC_COMPONENT(BoxCollider, NC_BASE(Collider))
NC_COMPONENT(SphereCollider, NC_BASE(Collider))
NC_COMPONENT(CapsuleCollider, NC_BASE(Collider))
NC_COMPONENT(MeshCollider, NC_BASE(Collider))

Collider::~Collider() {
    // A collider destroyed while still joined leaves here, or the world would keep a dangling
    // pointer.
    if (world_) world_->Remove(*this);
}

void Collider::OnEnable() {
    if (PhysicsWorld* world = Context().Find<PhysicsWorld>()) world->Add(*this);
}

void Collider::OnDisable() {
    if (world_) world_->Remove(*this);
}

}  // namespace nc
