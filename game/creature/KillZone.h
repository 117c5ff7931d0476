// The creature's reach: a trigger volume that remembers that the player touched it.
#pragma once

#include "engine/core/Object.h"
#include "engine/physics/TriggerListener.h"

namespace nc {

class KillZone : public Component, public TriggerListener {
    NC_COMPONENT_BODY(KillZone)
public:
    NC_FIELD(bool, kill) = false;  // set by the first touch of the player, never cleared

    void OnTriggerEnter(Collider& other) override;
};

}  // namespace nc
