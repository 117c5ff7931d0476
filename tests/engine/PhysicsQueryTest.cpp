// Ray casts, sphere overlaps and sphere sweeps against layouts of colliders, layers and triggers.
#include "PhysicsFixture.h"
#include "../VecExpect.h"

#include "engine/geometry/Mesh.h"

#include <functional>
#include <vector>

namespace nc::test {
namespace {

using PhysicsQueries = PhysicsFixture;

// A wall 1 m thick whose near face is at z = 5, and what a query along +z from the origin sees.
struct RayCase {
    const char* name;
    std::vector<BoxDesc> boxes;
    LayerMask mask;
    TriggerInteraction triggers;
    const char* hitTag;  // null: no hit
    // The ray starts at the origin and runs along +z, so this is also the z of the hit point. It
    // is not read when hitTag is null.
    float distance;
    Vec3 normal{0, 0, -1};
};

// Each row builds its own boxes, casts one ray and switches the boxes off again. Every extra box
// stands nearer than the wall, so the tag and the distance together show whether it was skipped or
// met.
TEST_F(PhysicsQueries, RayCastTable) {
    // Near faces lie half a metre before the centres: wall 5.5 - 0.5 = 5, zone 2.0, helper 3.0 and
    // eight 4.0.
    const BoxDesc wall{.position = {0, 0, 5.5f}, .tag = "wall"};
    const BoxDesc nearTrigger{.position = {0, 0, 2.5f}, .trigger = true, .tag = "zone"};
    const BoxDesc ignored{.position = {0, 0, 3.5f}, .layer = kIgnoreRaycastLayer, .tag = "helper"};
    const BoxDesc onLayer8{.position = {0, 0, 4.5f}, .layer = 8, .tag = "eight"};
    const RayCase cases[] = {
        {"nearest face", {wall}, LayerMask::DefaultRaycast(), TriggerInteraction::Ignore, "wall", 5.0f},
        {"nothing in the way", {}, LayerMask::DefaultRaycast(), TriggerInteraction::Ignore, nullptr, 0},
        {"trigger ignored",
         {nearTrigger, wall},
         LayerMask::DefaultRaycast(),
         TriggerInteraction::Ignore,
         "wall",
         5.0f},
        {"trigger met when asked",
         {nearTrigger, wall},
         LayerMask::DefaultRaycast(),
         TriggerInteraction::Collide,
         "zone",
         2.0f},
        {"ignore-ray layer skipped",
         {ignored, wall},
         LayerMask::DefaultRaycast(),
         TriggerInteraction::Ignore,
         "wall",
         5.0f},
        {"ignore-ray layer met by a mask naming it",
         {ignored, wall},
         LayerMask::All(),
         TriggerInteraction::Ignore,
         "helper",
         3.0f},
        {"layer outside the mask",
         {onLayer8, wall},
         LayerMask::Of(0),
         TriggerInteraction::Ignore,
         "wall",
         5.0f},
        {"layer inside the mask",
         {onLayer8, wall},
         LayerMask::Of(8),
         TriggerInteraction::Ignore,
         "eight",
         4.0f},
        {"the box around the origin is not met",
         {BoxDesc{.tag = "around"}, wall},
         LayerMask::All(),
         TriggerInteraction::Ignore,
         "wall",
         5.0f},
        {"beyond reach",
         {BoxDesc{.position = {0, 0, 20.5f}}},
         LayerMask::All(),
         TriggerInteraction::Ignore,
         nullptr,
         0},
        // Turned 45 degrees about Y, a 1 m cube shows an edge 0.707 m in front of its centre; 0.2 m
        // beside that edge the ray meets the face turned toward +x, 0.2 m further on.
        {"turned box",
         {BoxDesc{.position = {-0.2f, 0, 5}, .euler = {0, 45, 0}, .tag = "turned"}},
         LayerMask::All(),
         TriggerInteraction::Ignore,
         "turned",
         5.0f - 0.70710678f + 0.2f,
         Vec3{0.70710678f, 0, -0.70710678f}},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SceneObject*> made;
        for (const BoxDesc& desc : c.boxes) made.push_back(&Box(desc.tag, desc)->Owner());
        RaycastHit hit;
        // The direction has length 2 on purpose of the check: the expected 5.0 for the wall is in
        // metres, where a distance counted in direction lengths would be 2.5.
        const bool found = World().RayCast({0, 0, 0}, {0, 0, 2}, 10.0f, hit, c.mask, c.triggers);
        // A wrong result ends the test here, since the fields of hit mean nothing without a hit.
        ASSERT_EQ(found, c.hitTag != nullptr);
        if (found) {
            EXPECT_EQ(hit.collider->Owner().Tag(), c.hitTag);
            EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
            ExpectNear(hit.point, {0, 0, c.distance});
            ExpectNear(hit.normal, c.normal);
        }
        // All rows share one world. If these stayed active, the wall of the first row would be hit
        // in the row that expects nothing in the way.
        for (SceneObject* o : made) o->SetActive(false);
    }
}

// The shapes stand 3 m apart along x, so each ray can meet only its own. The surfaces are at 5 - 1
// = 4 for the sphere and the scaled capsule, and at 5 - 0.5 = 4.5 for the two boxes.
TEST_F(PhysicsQueries, EveryShapeIsHitWhereItsSurfaceIs) {
    // Objects start inactive so that radius, mesh and centre can be set before the collider goes
    // live; the loop below activates them once all are complete.
    auto placed = [&](const char* name, Vec3 position) {
        SceneObject* o = Object(name, position);
        o->SetTag(name);
        o->SetActive(false);
        return o;
    };
    auto* sphere = placed("sphere", {0, 0, 5})->AddComponent<SphereCollider>();
    sphere->radius = 1.0f;
    SceneObject* capsuleObject = placed("capsule", {3, 0, 5});
    capsuleObject->GetTransform().SetLocalScale({2, 1, 2});  // radius 0.5 scales to 1
    capsuleObject->AddComponent<CapsuleCollider>();
    auto* mesh = placed("mesh", {6, 0, 5})->AddComponent<MeshCollider>();
    mesh->mesh = Mesh::Primitive("box");
    auto* offset = placed("offset", {9, 0, 0})->AddComponent<BoxCollider>();
    // The object itself stays at z = 0, where the ray starts, so a hit at 4.5 can only come from
    // the collider's own offset.
    offset->center = {0, 0, 5};
    for (Collider* c :
         std::initializer_list<Collider*>{sphere, capsuleObject->GetComponent<Collider>(), mesh, offset})
        c->Owner().SetActive(true);

    const struct {
        const char* tag;
        float x;
        float distance;
    } expected[] = {{"sphere", 0, 4.0f}, {"capsule", 3, 4.0f}, {"mesh", 6, 4.5f}, {"offset", 9, 4.5f}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.tag);
        RaycastHit hit;
        ASSERT_TRUE(World().RayCast({e.x, 0, 0}, {0, 0, 1}, 10.0f, hit));
        EXPECT_EQ(hit.collider->Owner().Tag(), e.tag);
        EXPECT_NEAR(hit.distance, e.distance, 1e-3f);
    }
}

// Pose and activity reach the queries at different times: a moved transform counts only after a
// step, while switching the object off or on counts at once.
TEST_F(PhysicsQueries, CollidersFollowTheirObjectsAtTheStep) {
    BoxCollider* box = Box("door", {.position = {0, 0, 5.5f}});
    RaycastHit hit;
    // The near face is now at 8.5 - 0.5 = 8, but no step has run, so the next ray still meets it
    // at 5.
    box->GetTransform().SetPosition({0, 0, 8.5f});
    ASSERT_TRUE(World().RayCast({}, {0, 0, 1}, 20.0f, hit));
    EXPECT_NEAR(hit.distance, 5.0f, 1e-4f) << "a query sees the latest step's poses";
    engine.Frame(0.02f);
    ASSERT_TRUE(World().RayCast({}, {0, 0, 1}, 20.0f, hit));
    EXPECT_NEAR(hit.distance, 8.0f, 1e-4f);

    box->Owner().SetActive(false);
    EXPECT_FALSE(World().RayCast({}, {0, 0, 1}, 20.0f, hit)) << "an inactive object has no collider";
    box->Owner().SetActive(true);
    EXPECT_TRUE(World().RayCast({}, {0, 0, 1}, 20.0f, hit));
    // Destruction is checked only after a frame has run, so this test sets no rule for a query
    // made between the two calls.
    GetScene().Destroy(&box->Owner());
    engine.Frame(0.02f);
    EXPECT_FALSE(World().RayCast({}, {0, 0, 1}, 20.0f, hit));
}

// The numbers put the floor's top at y = 0. A sphere of radius 0.5 centred at 0.3 reaches down to
// -0.2 and touches it; centred at 0.6 it stops at 0.1.
TEST_F(PhysicsQueries, OverlapSphereFindsWhatItTouches) {
    Floor();
    Box("zone", {.position = {0, 0.5f, 0}, .trigger = true, .tag = "zone"});
    Box("crate", {.position = {3, 0.5f, 0}, .layer = 8, .tag = "crate"});
    // Keeps the order in which the query returned the colliders, so the comparisons below also
    // expect the floor before the other boxes.
    auto tags = [](const std::vector<Collider*>& found) {
        std::vector<std::string> out;
        for (Collider* c : found) out.push_back(c->Owner().Tag());
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(tags(World().OverlapSphere({0, 0.3f, 0}, 0.5f)), (V{"Untagged"})) << "trigger ignored";
    EXPECT_EQ(tags(World().OverlapSphere({0, 0.3f, 0}, 0.5f, LayerMask::All(), TriggerInteraction::Collide)),
              (V{"Untagged", "zone"}));
    EXPECT_EQ(tags(World().OverlapSphere({0, 0.6f, 0}, 0.5f)), V{})
        << "a sphere above the floor touches nothing";
    // The sphere's centre lies inside the crate, which counts as an overlap, whereas a ray
    // starting inside a box does not meet that box.
    EXPECT_EQ(tags(World().OverlapSphere({3, 0.3f, 0}, 0.5f)), (V{"Untagged", "crate"}));
    EXPECT_EQ(tags(World().OverlapSphere({3, 0.3f, 0}, 0.5f, LayerMask::Of(8))), (V{"crate"}));
}

// The distance is how far the sphere's centre travels before contact, not the gap from the centre
// to the surface. From y = 1 with radius 0.5, the floor is met after 0.5 and the step, whose top
// is at 0.2, after 0.3.
TEST_F(PhysicsQueries, SphereCastDownFindsTheGround) {
    Floor();
    Box("zone", {.position = {0, 0.5f, 0}, .trigger = true, .tag = "zone"});
    Box("step", {.position = {3, 0.1f, 0}, .size = {1, 0.2f, 1}, .layer = 8, .tag = "step"});
    const struct {
        const char* name;
        Vec3 origin;
        LayerMask mask;
        // Limits the travel of the centre: 0.4 falls short of the 0.5 needed to reach the floor,
        // so that row has no hit.
        float reach;
        const char* tag;
        float distance;
    } cases[] = {
        {"floor under the trigger", {0, 1, 0}, LayerMask::All(), 2.0f, "Untagged", 0.5f},
        {"too short", {0, 1, 0}, LayerMask::All(), 0.4f, nullptr, 0},
        {"the step on its layer", {3, 1, 0}, LayerMask::All(), 2.0f, "step", 0.3f},
        {"the floor when the step's layer is masked out",
         {3, 1, 0},
         LayerMask::Of(0),
         2.0f,
         "Untagged",
         0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        // No trigger argument is passed, so the zone is skipped by default even though the mask in
        // the first row admits every layer.
        const bool found = World().SphereCast(c.origin, 0.5f, {0, -1, 0}, c.reach, hit, c.mask);
        ASSERT_EQ(found, c.tag != nullptr);
        if (!found) continue;
        EXPECT_EQ(hit.collider->Owner().Tag(), c.tag);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        ExpectNear(hit.normal, {0, 1, 0}, 1e-3f);
    }
}

}  // namespace
}  // namespace nc::test
