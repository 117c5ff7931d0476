// Transforms: local and world spaces, Euler angles, re-parenting and matrices.
#include "CoreFixtures.h"

#include "../VecExpect.h"

#include <gtest/gtest.h>

namespace nc::test {
namespace {

TEST(TransformTest, EulerRoundTripAndDirections) {
    const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 90.5f, 0}, {45, 180, 270}, {0, 359, 1}};
    for (Vec3 e : cases) {
        const Quat q = Quat::Euler(e);
        // Compares the rotations and not the angles, since different triples can describe one
        // rotation: 350 degrees and -10 degrees are the same turn.
        EXPECT_LT(Angle(Quat::Euler(q.EulerAngles()), q), 0.01f) << e.x << "," << e.y << "," << e.z;
    }
    ExpectNear(Quat::Euler(0, 90, 0) * Vec3::Forward(), Vec3::Right());  // positive yaw turns right
    ExpectNear(Quat::Euler(90, 0, 0) * Vec3::Forward(), -Vec3::Up());    // positive pitch looks down
}

TEST(TransformTest, ChildFollowsParentAndReparentKeepsWorld) {
    Engine engine(NC_TEST_TMP);
    Scene scene(engine.Context(), "t", 0);
    SceneObject* parent = scene.CreateObject("Parent");
    SceneObject* child = scene.CreateObject("Child", parent);
    parent->GetTransform().SetLocalPosition({10, 0, 0});
    parent->GetTransform().SetLocalEulerAngles({0, 90, 0});
    parent->GetTransform().SetLocalScale({2, 2, 2});
    child->GetTransform().SetLocalPosition({0, 0, 1});
    // Scale, then rotation, then translation: (0, 0, 1) doubles to (0, 0, 2), the yaw of 90 turns
    // it to (2, 0, 0), and the parent's position makes it (12, 0, 0).
    ExpectNear(child->GetTransform().Position(), {12, 0, 0});
    ExpectNear(child->GetTransform().LossyScale(), {2, 2, 2});
    ExpectNear(child->GetTransform().Forward(), Vec3::Right());
    EXPECT_EQ(child->Path(), "Parent/Child");

    SceneObject* other = scene.CreateObject("Other");
    other->GetTransform().SetLocalPosition({0, 5, 0});
    const Vec3 world = child->GetTransform().Position();
    // With true the world placement is kept and the local one is worked out anew. Other is neither
    // turned nor scaled, so the local position is simply (12, 0, 0) - (0, 5, 0) = (12, -5, 0).
    child->GetTransform().SetParent(&other->GetTransform(), true);
    ExpectNear(child->GetTransform().Position(), world);
    ExpectNear(child->GetTransform().LossyScale(), {2, 2, 2});
    ExpectNear(child->GetTransform().LocalPosition(), world - Vec3(0, 5, 0));
    // With false the local position (12, -5, 0) is kept as it is, so the child moves in the world
    // to wherever the parent's transform carries that point.
    child->GetTransform().SetParent(&parent->GetTransform(), false);
    ExpectNear(child->GetTransform().Position(),
               parent->GetTransform().TransformPoint(world - Vec3(0, 5, 0)));
    child->GetTransform().SetPosition({1, 2, 3});
    ExpectNear(child->GetTransform().Position(), {1, 2, 3});
    parent->GetTransform().SetParent(&child->GetTransform());  // would make a cycle: refused
    EXPECT_EQ(parent->GetTransform().Parent(), nullptr);
}

TEST(TransformTest, MatricesInvertEachOther) {
    Engine engine(NC_TEST_TMP);
    Scene scene(engine.Context(), "t", 0);
    SceneObject* o = scene.CreateObject("O");
    o->GetTransform().SetLocalPosition({1, -2, 3});
    o->GetTransform().SetLocalEulerAngles({30, 60, 10});
    // A different scale on each axis together with a rotation makes the order of the steps matter;
    // an inverse that undid them in the wrong order would miss the point.
    o->GetTransform().SetLocalScale({1, 2, 3});
    const Vec3 p{0.5f, 4, -7};
    ExpectNear(o->GetTransform().InverseTransformPoint(o->GetTransform().TransformPoint(p)), p);
    const Mat4 identity = o->GetTransform().LocalToWorld() * o->GetTransform().WorldToLocal();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(identity.m[i], Mat4::Identity().m[i], 1e-4f);
}

TEST(TransformTest, ActiveInHierarchyFollowsParents) {
    Engine engine(NC_TEST_TMP);
    Scene scene(engine.Context(), "t", 0);
    SceneObject* a = scene.CreateObject("A");
    SceneObject* b = scene.CreateObject("B", a);
    a->SetActive(false);
    // The child's own flag is untouched by its parent; only the answer for the hierarchy changes,
    // which is why switching the parent back on restores the child without another call.
    EXPECT_TRUE(b->ActiveSelf());
    EXPECT_FALSE(b->ActiveInHierarchy());
    a->SetActive(true);
    EXPECT_TRUE(b->ActiveInHierarchy());
}

}  // namespace
}  // namespace nc::test
