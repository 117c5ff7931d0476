// Trigger volumes report each entry once, with the entering collider, in the physics step.
#include "PhysicsFixture.h"

#include "engine/core/Register.h"
#include "engine/physics/TriggerListener.h"

#include <string>
#include <vector>

namespace nc::test {

// Checks when a trigger tells a listener that a collider has come in. A TriggerJournal notes the
// tags reported to its object and whether the calls came during the physics step. The tests move a
// character or the trigger itself, run a frame so that a step sees the new place, and then compare
// the notes.
class TriggerJournal : public Component, public TriggerListener {
    NC_COMPONENT_BODY(TriggerJournal)
public:
    std::vector<std::string> entered;
    // Stays true when nothing is reported, so it says something only beside a check of entered.
    bool inStep = true;
    void OnTriggerEnter(Collider& other) override {
        entered.push_back(other.Owner().Tag());
        inStep = inStep && Context().time.inPhysicsStep;
    }
};
NC_COMPONENT(TriggerJournal)

namespace {

using PhysicsTriggers = PhysicsFixture;

TEST_F(PhysicsTriggers, EnteringTwiceReportsTwice) {
    BoxCollider* zone = Box("Zone", {.position = {0, 1, 0}, .size = {2, 2, 2}, .trigger = true});
    auto* journal = zone->Owner().AddComponent<TriggerJournal>();
    auto* bystander = Box("Bystander", {.position = {10, 0, 0}})->Owner().AddComponent<TriggerJournal>();
    Floor();  // static against a static trigger: never reported
    CharacterMover* mover = Mover({-5, 0, 0});

    // The zone spans x from -1 to 1, so the second and the fifth position make the two entries.
    const float xs[] = {-5, 0, 0.5f, 5, 0, 0};  // out, in, still in, out, in, in
    for (float x : xs) {
        mover->Warp({x, 0, 0});
        engine.Frame(0.02f);
    }
    EXPECT_EQ(journal->entered, (std::vector<std::string>{"Player", "Player"}));
    EXPECT_TRUE(journal->inStep);
    EXPECT_TRUE(bystander->entered.empty()) << "only the trigger's own object hears of it";

    mover->Owner().SetActive(false);  // leaving by switching off re-arms too
    // This frame lets a step see the mover gone. It still stands at x = 0, inside the zone, so
    // switching it on again makes the third entry.
    engine.Frame(0.02f);
    mover->Owner().SetActive(true);
    engine.Frame(0.02f);
    EXPECT_EQ(journal->entered.size(), 3u);
}

TEST_F(PhysicsTriggers, MovingTriggerMeetsStaticColliders) {
    Box("Crate", {.position = {5, 0.5f, 0}, .tag = "crate"});
    BoxCollider* zone = Box("KillZone", {.position = {0, 0.5f, 0}, .trigger = true});
    zone->kinematic = true;
    // Box has already switched the object on, so it goes off and on again for the collider to
    // rejoin with kinematic set.
    zone->Owner().SetActive(false);
    zone->Owner().SetActive(true);
    auto* journal = zone->Owner().AddComponent<TriggerJournal>();
    engine.Frame(0.02f);
    EXPECT_TRUE(journal->entered.empty());
    zone->GetTransform().SetPosition({5, 0.5f, 0});
    // The crate has not moved; the zone now covers it, and that alone must count as an entry.
    engine.Frame(0.02f);
    EXPECT_EQ(journal->entered, (std::vector<std::string>{"crate"}));
}

}  // namespace
}  // namespace nc::test
