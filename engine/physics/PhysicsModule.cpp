// The collision step and trigger enter events.
#include "engine/physics/PhysicsModule.h"

#include "engine/physics/Collider.h"
#include "engine/physics/TriggerListener.h"

#include <algorithm>

namespace nc {

void PhysicsModule::Attach(Engine& engine) {
    engine.Context().Provide<PhysicsWorld>(&world_);
    engine.Schedule(Stage::PhysicsStep, [this, &engine] {
        if (Scene* scene = engine.ActiveScene()) Step(*scene);
    });
}

void PhysicsModule::Step(Scene& scene) {
    world_.SyncTransforms();
    world_.TriggerOverlaps(now_);
    std::vector<IdPair> ids;
    std::vector<std::pair<Collider*, Collider*>> entered;
    for (const auto& [trigger, other] : now_) {
        const IdPair id{trigger->Id(), other->Id()};
        if (std::find(inside_.begin(), inside_.end(), id) == inside_.end())
            entered.emplace_back(trigger, other);
        ids.push_back(id);
    }
    inside_ = std::move(ids);
    for (const auto& [trigger, other] : entered) {
        // An earlier listener may have switched either collider off; a pair that left the world is
        // not delivered (its pointers may not outlive the stage).
        if (!world_.Contains(*trigger) || !world_.Contains(*other)) continue;
        for (TriggerListener* listener : scene.Active<TriggerListener>())
            if (&dynamic_cast<Component*>(listener)->Owner() == &trigger->Owner())
                listener->OnTriggerEnter(*other);
    }
}

}  // namespace nc
