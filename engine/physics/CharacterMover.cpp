// Collide-and-slide for the character capsule: an up pass (the step), a sliding side pass and a
// down pass, each a swept capsule, so the mover never passes through a collider.
#include "engine/physics/CharacterMover.h"

#include "engine/core/Context.h"
#include "engine/core/Register.h"
#include "engine/physics/ColliderGeometry.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace nc {

NC_COMPONENT(CharacterMover, NC_BASE(CapsuleCollider))

namespace {
constexpr int kSlideIterations = 4;
// Below this a move is float noise (an up-and-down step pass against a wall), not motion.
constexpr float kMinMove = 1.0e-4f;
constexpr float kMinCosine = 0.1f;  // caps how far the skin reaches along a grazing hit
}  // namespace

bool CharacterMover::Walkable(Vec3 normal) const {
    return normal.y >= std::cos(slopeLimit * kDegToRad) - 1.0e-4f;
}

// A capsule's round bottom meets a step's edge at a slant: the face under the contact decides.
bool CharacterMover::LandsOnWalkable(const RaycastHit& hit) const {
    if (Walkable(hit.normal)) return true;
    Vec3 inward{-hit.normal.x, 0.0f, -hit.normal.z};
    if (inward.LengthSquared() > 0.0f) inward = inward.Normalized() * 0.01f;
    RaycastHit under;
    return World()->RayCastCollider(*hit.collider, hit.point + inward + Vec3::Up() * 0.05f, -Vec3::Up(), 0.1f,
                                    under) &&
           Walkable(under.normal);
}

// Where a capsule moving from `center` stops: `distance` along `direction`, or short of the
// first surface by the skin.
Vec3 CharacterMover::SweepTo(Vec3 center, Capsule capsule, Vec3 direction, float distance,
                             RaycastHit* hit) const {
    if (distance <= 0.0f) return center;
    RaycastHit found;
    if (!World()->CapsuleCast(*this, center, capsule.radius, capsule.height, direction, distance + skinWidth,
                              found))
        return center + direction * distance;
    const float cosine = std::max(-Dot(direction, found.normal), kMinCosine);
    const float travel = std::clamp(found.distance - skinWidth / cosine, 0.0f, distance);
    if (hit) *hit = found;
    return center + direction * travel;
}

Vec3 CharacterMover::Slide(Vec3 center, Capsule capsule, Vec3 motion) const {
    Vec3 remaining = motion;
    Vec3 firstPlane{};
    for (int i = 0; i < kSlideIterations && remaining.LengthSquared() > 1.0e-12f; ++i) {
        const float length = remaining.Length();
        const Vec3 direction = remaining / length;
        RaycastHit hit;
        hit.collider = nullptr;
        const Vec3 reached = SweepTo(center, capsule, direction, length, &hit);
        if (!hit.collider || Distance(reached, center) >= length) return reached;
        remaining = direction * (length - Distance(reached, center));
        center = reached;
        // Steep surfaces stand as walls: sliding on them must not lift the mover.
        Vec3 plane = hit.normal;
        if (!Walkable(plane) && (plane.x != 0.0f || plane.z != 0.0f))
            plane = Vec3{plane.x, 0.0f, plane.z}.Normalized();
        remaining -= plane * Dot(remaining, plane);
        if (i > 0 && Dot(remaining, firstPlane) < 0.0f) {  // into a corner: along its crease only
            const Vec3 crease = Cross(firstPlane, plane);
            remaining = crease.LengthSquared() > 1.0e-12f
                            ? crease.Normalized() * Dot(remaining, crease.Normalized())
                            : Vec3{};
        }
        firstPlane = plane;
    }
    return center;
}

// A kinematic collider (a swinging door) that presses into the mover pushes it out, but the push
// is swept like any move, so it never carries the mover through a wall.
Vec3 CharacterMover::Depenetrate(Vec3 center, Capsule capsule) const {
    Vec3 push{};
    for (const Penetration& p : World()->Penetrations(*this))
        push += p.normal * std::max(0.0f, p.depth - Dot(push, p.normal));
    const float length = push.Length();
    return length > 0.0f ? SweepTo(center, capsule, push / length, length + skinWidth, nullptr) : center;
}

void CharacterMover::Move(Vec3 motion) {
    Transform& t = GetTransform();
    const Vec3 startPivot = t.Position();
    const EngineContext& context = Context();
    const float dt = context.time.inPhysicsStep ? context.time.fixedDeltaTime : context.time.deltaTime;
    PhysicsWorld* world = World();
    if (!world) {
        t.SetPosition(startPivot + motion);
        velocity_ = dt > 0.0f ? motion / dt : Vec3{};
        travelled_ += motion.Length();
        grounded_ = false;
        return;
    }
    world->Sync(*this);
    Capsule capsule;
    CapsuleExtent(*this, t.LossyScale(), capsule.radius, capsule.height);
    const Vec3 start = t.TransformPoint(center);
    const Vec3 from = Depenetrate(start, capsule);

    const Vec3 side{motion.x, 0.0f, motion.z};
    const float rise = std::max(motion.y, 0.0f), fall = std::max(-motion.y, 0.0f);
    const float step = grounded_ && side.LengthSquared() > 0.0f ? std::max(stepOffset, 0.0f) : 0.0f;
    const auto pass = [&](float stepHeight, RaycastHit& ground, bool& landed) {
        const Vec3 up = SweepTo(from, capsule, Vec3::Up(), stepHeight + rise, nullptr);
        const float stepped = std::max(0.0f, up.y - from.y - rise);
        const Vec3 across = Slide(up, capsule, side);
        ground.collider = nullptr;
        const Vec3 down = SweepTo(across, capsule, -Vec3::Up(), stepped + fall, &ground);
        landed = ground.collider != nullptr;
        return down;
    };
    RaycastHit ground;
    bool landed = false;
    Vec3 end = pass(step, ground, landed);
    // A step may only end on walkable ground no higher than the step offset: resting on an edge
    // or a steep slope, it would ratchet the mover up a little every frame.
    const float foot = from.y - capsule.height * 0.5f;
    if (step > 0.0f && landed && (ground.point.y - foot > step + 1.0e-3f || !LandsOnWalkable(ground)))
        end = pass(0.0f, ground, landed);
    grounded_ = landed;

    Vec3 moved = end - start;
    if (moved.Length() < kMinMove) moved = {};
    t.SetPosition(startPivot + moved);
    world->Sync(*this);
    velocity_ = dt > 0.0f ? moved / dt : Vec3{};
    travelled_ += moved.Length();
}

void CharacterMover::Warp(Vec3 position) {
    GetTransform().SetPosition(position);
    if (World()) World()->Sync(*this);
    velocity_ = {};
}

}  // namespace nc
