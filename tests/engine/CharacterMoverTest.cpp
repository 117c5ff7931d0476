// The character mover in small levels: walls, steps, slopes, falls, doors.
#include "PhysicsFixture.h"
#include "../VecExpect.h"

#include "engine/core/Register.h"

#include <cmath>

namespace nc::test {

// Moves its mover every frame as a player would: a walking velocity plus gravity.
class MoverDriver : public Component {
    NC_COMPONENT_BODY(MoverDriver)
public:
    // Not owned, and used by Tick without a check, so it must be set before the first frame;
    // Walker does that.
    CharacterMover* mover = nullptr;
    Vec3 walk{};
    float verticalSpeed = 0.0f;
    Vec3 lastMove{};  // the position change the latest Tick made
    void Tick() override {
        const float dt = Context().time.deltaTime;
        // On the ground the speed is held at -2 and not 0, so each move still presses down by
        // about 0.033 and meets the floor again. In the air it grows by 15 per second, 0.25 a
        // frame.
        verticalSpeed = mover->IsGrounded() ? -2.0f : verticalSpeed - 15.0f * dt;
        const Vec3 before = mover->GetTransform().Position();
        mover->Move(walk * dt + Vec3{0, verticalSpeed * dt, 0});
        lastMove = mover->GetTransform().Position() - before;
    }
};
NC_COMPONENT(MoverDriver)

namespace {

constexpr float kDt = 1.0f / 60.0f;

class CharacterMoverTest : public PhysicsFixture {
protected:
    // The driver sits on the mover's own object, so destroying that object removes both.
    MoverDriver* Walker(Vec3 position, Vec3 walk) {
        CharacterMover* mover = Mover(position);
        auto* driver = mover->Owner().AddComponent<MoverDriver>();
        driver->mover = mover;
        driver->walk = walk;
        return driver;
    }
    void Run(float seconds) {
        // Rounded, because a quotient such as 119.99 would lose a frame if it were merely
        // truncated.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kDt)); ++i) engine.Frame(kDt);
    }
    // A ramp whose surface rises from the floor at z = 2 with the given angle.
    void Ramp(float degrees) {
        const float a = degrees * kDegToRad;
        const Vec3 normal{0, std::cos(a), -std::sin(a)};
        // The centre is found from the lower edge of the top surface at z = 2: half the thickness,
        // 0.1, down along the normal, then half the length, 3, up the slope. For 30 degrees that
        // is about y 1.41, z 4.65.
        Box("Ramp", {.position = Vec3{0, 0, 2} - normal * 0.1f + Vec3{0, std::sin(a), std::cos(a)} * 3.0f,
                     .size = {4, 0.2f, 6},
                     .euler = {-degrees, 0, 0}});
    }
};

TEST_F(CharacterMoverTest, SlidesAlongAWallWithoutLosingSpeedAlongIt) {
    Floor();
    Box("Wall", {.position = {0, 1.5f, 5.5f}, .size = {40, 3, 1}});
    // The wall's face is at z = 5 and the capsule's radius is 0.5, so contact comes after about
    // 0.75 s and the rest of the run is spent sliding.
    MoverDriver* driver = Walker({0, 0, 3}, {2, 0, 2});
    Run(2.0f);
    CharacterMover& mover = *driver->mover;
    EXPECT_TRUE(mover.IsGrounded());
    EXPECT_NEAR(mover.Velocity().x, 2.0f, 1e-3f) << "the part along the wall is kept whole";
    EXPECT_NEAR(mover.Velocity().z, 0.0f, 1e-4f);
    ExpectNear(mover.Velocity() * kDt, driver->lastMove, 1e-6f);
    EXPECT_LE(mover.GetTransform().Position().z + 0.5f, 5.0f) << "never into the wall";
    EXPECT_GT(mover.GetTransform().Position().z + 0.5f, 4.9f);
}

TEST_F(CharacterMoverTest, HeadOnIntoAWallMakesNoVelocity) {
    Floor();
    Box("Wall", {.position = {0, 1.5f, 5.5f}, .size = {40, 3, 1}});
    MoverDriver* driver = Walker({0, 0, 3}, {0, 0, 4});
    Run(2.0f);
    // Exactly zero, though the driver still asks for 4 forwards and 2 down each second: Velocity
    // reports the movement made and not the one requested.
    EXPECT_EQ(driver->mover->Velocity(), Vec3{});
    EXPECT_EQ(driver->lastMove, Vec3{});
    EXPECT_TRUE(driver->mover->IsGrounded());
}

TEST_F(CharacterMoverTest, TravelledIsTheGroundCoveredAndNotWarps) {
    Floor();
    Box("Wall", {.position = {0, 1.5f, 5.5f}, .size = {40, 3, 1}});
    MoverDriver* driver = Walker({0, 0, 3}, {});
    CharacterMover& mover = *driver->mover;
    // Lets the mover settle on the floor first, so that the settling is not counted in the
    // distance.
    Run(0.2f);
    const double before = mover.Travelled();
    const Vec3 start = mover.GetTransform().Position();
    driver->walk = {0, 0, 4};
    // The driver asks for 8 units, but the wall allows only about 1.5, from z = 3 to 4.5.
    Run(2.0f);
    EXPECT_NEAR(mover.Travelled() - before, (mover.GetTransform().Position() - start).Length(), 1e-4)
        << "up to the wall, and nothing while held against it";
    const double walked = mover.Travelled();
    mover.Warp({0, 0, -8});
    EXPECT_EQ(mover.Travelled(), walked);
}

TEST_F(CharacterMoverTest, ClimbsStepsUpToTheStepOffset) {
    const struct {
        float height;
        bool climbs;
    } cases[] = {{0.25f, true}, {0.5f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        BoxCollider* floor = Floor();
        // The step's top is at c.height and its front at z = 2. At 2 units a second the mover ends
        // near z = 3 if it climbs, or is held near 1.5 by its radius.
        BoxCollider* step = Box("Step", {.position = {0, c.height * 0.5f, 3}, .size = {4, c.height, 2}});
        MoverDriver* driver = Walker({0, 0, 0}, {0, 0, 2});
        Run(1.5f);
        const Vec3 p = driver->mover->GetTransform().Position();
        if (c.climbs) {
            // A mover at rest floats its skin width above the surface, so that is part of the
            // expected height.
            EXPECT_NEAR(p.y, c.height + driver->mover->skinWidth, 0.01f);
            EXPECT_GT(p.z, 2.5f);
        } else {
            EXPECT_NEAR(p.y, driver->mover->skinWidth, 0.01f);
            EXPECT_LT(p.z, 1.5f);
        }
        EXPECT_TRUE(driver->mover->IsGrounded());
        for (Component* c2 : std::initializer_list<Component*>{floor, step, driver})
            GetScene().Destroy(&c2->Owner());
        // Runs a frame after the Destroy calls, before the next case builds its own floor and
        // step.
        engine.Frame(kDt);
    }
}

TEST_F(CharacterMoverTest, WalksUpGentleSlopesAndStopsAtSteepOnes) {
    const struct {
        float degrees;
        bool climbs;
    } cases[] = {{30.0f, true}, {60.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        Floor();
        Ramp(c.degrees);
        MoverDriver* driver = Walker({0, 0, 0}, {0, 0, 3});
        Run(1.5f);
        const float y = driver->mover->GetTransform().Position().y;
        if (c.climbs)
            EXPECT_GT(y, 1.0f);
        else
            EXPECT_LT(y, driver->mover->stepOffset);
        // Keeps pushing for another second, since a mover that gained a little height with every
        // frame would only show it over time.
        Run(1.0f);
        if (!c.climbs) {
            EXPECT_LT(driver->mover->GetTransform().Position().y, driver->mover->stepOffset) << "no ratchet";
        }
        for (const char* name : {"Floor", "Ramp", "Player"}) GetScene().Destroy(GetScene().Find(name));
        engine.Frame(kDt);
    }
}

TEST_F(CharacterMoverTest, FallsAndLands) {
    Floor();
    MoverDriver* driver = Walker({0, 3, 0}, {});
    engine.Frame(kDt);
    EXPECT_FALSE(driver->mover->IsGrounded());
    EXPECT_LT(driver->mover->Velocity().y, 0.0f);
    // A fall of 3 units at 15 per second squared takes about 0.63 s, so 2 s leaves time to land
    // and come to rest.
    Run(2.0f);
    EXPECT_TRUE(driver->mover->IsGrounded());
    EXPECT_NEAR(driver->mover->GetTransform().Position().y, driver->mover->skinWidth, 1e-3f);
    EXPECT_EQ(driver->mover->Velocity(), Vec3{});
}

TEST_F(CharacterMoverTest, ASwingingDoorPushesButNeverThroughAWall) {
    Floor();
    Box("Wall", {.position = {0, 1.5f, 5.5f}, .size = {40, 3, 1}});
    // The capsule reaches from z = 3.9 to 4.9, which leaves 0.1 to the wall.
    CharacterMover* mover = Mover({0, 0, 4.4f});
    BoxCollider* door = Box("Door", {.position = {0, 1, 3.0f}, .size = {2, 2, 0.1f}});
    door->kinematic = true;
    engine.Frame(kDt);
    // The door now fills z 4.15 to 4.25, inside the capsule. The frame after this passes its new
    // place to the physics world.
    door->GetTransform().SetPosition({0, 1, 4.2f});  // swung into the mover, which stands at the wall
    engine.Frame(kDt);
    // Even a move of zero resolves overlaps, and the push out of the door must not end inside the
    // wall.
    mover->Move({});
    EXPECT_LE(mover->GetTransform().Position().z + 0.5f, 5.0f + 1e-4f);

    // The capsule's back is now at 2.9 and the door spans 2.95 to 3.05, so it has to be pushed
    // forwards past 3.05, with free space up to the wall.
    mover->Warp({0, 0, 3.4f});
    door->GetTransform().SetPosition({0, 1, 3.0f});  // into its back, with room ahead
    engine.Frame(kDt);
    mover->Move({});
    EXPECT_GT(mover->GetTransform().Position().z - 0.5f, 3.05f) << "pushed out of the door";
    EXPECT_LE(mover->GetTransform().Position().z + 0.5f, 5.0f + 1e-4f);
}

TEST_F(CharacterMoverTest, WarpGoesThroughWalls) {
    Floor();
    Box("Wall", {.position = {0, 1.5f, 5.5f}, .size = {40, 3, 1}});
    CharacterMover* mover = Mover({0, 0, 3});
    mover->Warp({0, 0, 8});
    ExpectNear(mover->GetTransform().Position(), {0, 0, 8});
    RaycastHit hit;
    // The ray starts behind the wall, whose back face at z = 6 is within its reach. Had the
    // capsule stayed at z = 3, the ray would hit the wall instead.
    ASSERT_TRUE(World().RayCast({0, 1, 10}, {0, 0, -1}, 5.0f, hit, LayerMask::All()));
    EXPECT_EQ(hit.collider, mover) << "its capsule went with it";
}

}  // namespace
}  // namespace nc::test
