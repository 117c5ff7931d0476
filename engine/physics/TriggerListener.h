// The trigger hook: a component beside a trigger collider hears of each collider that enters it.
#pragma once

namespace nc {

class Collider;

class TriggerListener {
public:
    virtual ~TriggerListener() = default;
    // Once per entry, in the physics step; the collider must leave before it can enter again.
    virtual void OnTriggerEnter(Collider& other) = 0;
};

}  // namespace nc
