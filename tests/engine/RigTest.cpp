// Rigs after animation: the aim constraint with its limits and offset, the two-bone IK within and
// beyond reach, and rig weights blending both over the animated pose.
#include "AnimFixtures.h"
#include "../VecExpect.h"

#include "engine/anim/AimConstraint.h"
#include "engine/anim/TwoBoneIK.h"

#include <gtest/gtest.h>

namespace nc::test {
namespace {

// The yaw and pitch, in degrees, of a direction (positive pitch looks down).
Vec2 YawPitch(Vec3 d) {
    return {std::atan2(d.x, d.z) * kRadToDeg, std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kRadToDeg};
}

class AimTest : public AnimFixture {
protected:
    void SetUp() override {
        rigObject = scene->CreateObject("Rig");
        rig = rigObject->AddComponent<Rig>();
        head = scene->CreateObject("Head");
        target = scene->CreateObject("Target");
        aim = rigObject->AddComponent<AimConstraint>();
        aim->constrainedObject = head;
        aim->aimTarget = target;
    }
    Vec2 Facing() const { return YawPitch(head->GetTransform().Forward()); }

    SceneObject *rigObject = nullptr, *head = nullptr, *target = nullptr;
    Rig* rig = nullptr;
    AimConstraint* aim = nullptr;
};

TEST_F(AimTest, TurnsTowardTheTargetWithinItsLimits) {
    struct Case {
        Vec3 target;
        float minLimit, maxLimit;
        Vec2 facing;  // yaw, pitch
    };
    const Case cases[] = {
        {{1, 0, 1}, -180, 180, {45, 0}},      {{0, -1, 1}, -180, 180, {0, 45}},
        {{1, 0, 0}, -30, 30, {30, 0}},         // clamped to the right
        {{-1, 1, 0.2f}, -30, 30, {-30, -30}},  // clamped left and up
        {{1, 0, 1}, -60, -53, {-53, -53}},     // limits that exclude the straight look
    };
    for (const Case& c : cases) {
        target->GetTransform().SetPosition(c.target);
        aim->minLimit = c.minLimit;
        aim->maxLimit = c.maxLimit;
        engine.Frame(1.0f / 60.0f);
        const Vec2 f = Facing();
        EXPECT_NEAR(f.x, c.facing.x, 0.05f) << c.target.x << "," << c.target.y << "," << c.target.z;
        EXPECT_NEAR(f.y, c.facing.y, 0.05f) << c.target.x << "," << c.target.y << "," << c.target.z;
    }
}

TEST_F(AimTest, TheOffsetComesAfterTheAimAndWeightsBlendFromTheAnimatedPose) {
    head->GetTransform().SetLocalRotation(Quat::Euler(0, -20, 0));  // the animated pose
    target->GetTransform().SetPosition({1, 0, 1});
    aim->offset = {0, 10, 0};
    engine.Frame(1.0f / 60.0f);
    EXPECT_NEAR(Facing().x, 55.0f, 0.05f);

    aim->offset = {};
    rig->weight = 0.5f;
    aim->weight = 0.5f;                                      // a quarter of the way from -20 to 45
    for (int i = 0; i < 5; ++i) engine.Frame(1.0f / 60.0f);  // never drifts frame by frame
    EXPECT_NEAR(Facing().x, -20.0f + 0.25f * 65.0f, 0.05f);

    rig->weight = 0.0f;
    engine.Frame(1.0f / 60.0f);
    EXPECT_NEAR(Facing().x, -20.0f, 0.05f);
    head->GetTransform().SetLocalRotation(Quat::Euler(0, 10, 0));  // the animation moves on
    engine.Frame(1.0f / 60.0f);
    EXPECT_NEAR(Facing().x, 10.0f, 0.05f);
}

TEST_F(AimTest, FindsARigListedAfterItsConstraints) {
    SceneObject* parent = scene->CreateObject("Creature");
    SceneObject* neck = scene->CreateObject("Neck", parent);
    auto* late = neck->AddComponent<AimConstraint>();
    late->constrainedObject = neck;
    late->aimTarget = target;
    parent->AddComponent<Rig>()->weight = 0.0f;
    target->GetTransform().SetPosition({1, 0, 0});
    engine.Frame(1.0f / 60.0f);
    EXPECT_NEAR(YawPitch(neck->GetTransform().Forward()).x, 0.0f, 0.05f);
}

// An arm of two 1 m bones along +X from the origin, bent a little at the elbow.
class IkTest : public AnimFixture {
protected:
    void SetUp() override {
        shoulder = scene->CreateObject("Shoulder");
        elbow = scene->CreateObject("Elbow", shoulder);
        hand = scene->CreateObject("Hand", elbow);
        elbow->GetTransform().SetLocalPosition({1, 0, 0});
        elbow->GetTransform().SetLocalRotation(Quat::Euler(0, -10, 0));
        hand->GetTransform().SetLocalPosition({1, 0, 0});
        target = scene->CreateObject("Target");
        ik = shoulder->AddComponent<TwoBoneIK>();
        ik->root = shoulder;
        ik->mid = elbow;
        ik->tip = hand;
        ik->target = target;
    }
    Vec3 Hand() const { return hand->GetTransform().Position(); }

    SceneObject *shoulder = nullptr, *elbow = nullptr, *hand = nullptr, *target = nullptr;
    TwoBoneIK* ik = nullptr;
};

TEST_F(IkTest, TheTipReachesATargetInReach) {
    for (const Vec3 t : {Vec3{1.2f, 0.5f, 0.3f}, Vec3{0, 1.5f, 0}, Vec3{-0.5f, -0.5f, 1}, Vec3{1.9f, 0, 0}}) {
        target->GetTransform().SetPosition(t);
        engine.Frame(1.0f / 60.0f);
        ExpectNear(Hand(), t, 1e-3f);
        EXPECT_NEAR(Distance(elbow->GetTransform().Position(), shoulder->GetTransform().Position()), 1.0f,
                    1e-4f);
    }
}

TEST_F(IkTest, AnUnreachableTargetStretchesTheArmTowardIt) {
    target->GetTransform().SetPosition({0, 3, 4});  // 5 m away, the arm is 2 m long
    engine.Frame(1.0f / 60.0f);
    ExpectNear(Hand(), Vec3{0, 3, 4} * (2.0f / 5.0f), 1e-2f);
}

TEST_F(IkTest, WeightZeroLeavesTheAnimatedPose) {
    const Vec3 rest = Hand();
    target->GetTransform().SetPosition({0, 1.5f, 0});
    engine.Frame(1.0f / 60.0f);
    ik->weight = 0.0f;
    engine.Frame(1.0f / 60.0f);
    ExpectNear(Hand(), rest, 1e-4f);
}

}  // namespace
}  // namespace nc::test
