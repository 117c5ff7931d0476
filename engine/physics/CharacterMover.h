// A capsule moved by displacements with collide-and-slide: it climbs steps up to stepOffset,
// refuses slopes steeper than slopeLimit and reports the velocity it actually made. It is a
// collider too, so triggers and queries meet it; nothing else ever moves it.
#pragma once

#include "engine/physics/Collider.h"

namespace nc {

struct RaycastHit;

class CharacterMover : public CapsuleCollider {
    NC_COMPONENT_BODY(CharacterMover)
public:
    NC_FIELD(float, skinWidth) = 0.02f;  // the gap kept to every surface
    NC_FIELD(float, stepOffset) = 0.3f;
    NC_FIELD(float, slopeLimit) = 45.0f;  // degrees from level ground

    CharacterMover() { kinematic = true; }

    // Moves by `motion` (world metres) as far as the level allows, sliding along what it meets.
    // A mover outside any collision world moves freely.
    void Move(Vec3 motion);
    // Places the object at `position` at once, through anything in between (teleports, respawns).
    void Warp(Vec3 position);

    // The displacement the latest move made, over the frame time (the physics step in PhysicsTick).
    Vec3 Velocity() const { return velocity_; }
    // Metres the mover's moves have carried it since it was made, counting every move of a frame
    // (a warp is not travel). Its growth between two frames is the ground covered between them.
    double Travelled() const { return travelled_; }
    // Whether the bottom of the capsule touched ground in the latest move.
    bool IsGrounded() const { return grounded_; }

private:
    struct Capsule {
        float radius = 0.0f;
        float height = 0.0f;
    };
    bool Walkable(Vec3 normal) const;
    bool LandsOnWalkable(const RaycastHit& hit) const;
    Vec3 Depenetrate(Vec3 center, Capsule capsule) const;
    Vec3 SweepTo(Vec3 center, Capsule capsule, Vec3 direction, float distance, RaycastHit* hit) const;
    Vec3 Slide(Vec3 center, Capsule capsule, Vec3 motion) const;

    Vec3 velocity_{};
    double travelled_ = 0.0;
    bool grounded_ = false;
};

}  // namespace nc
