// The kill zone's touch test.
#include "game/creature/KillZone.h"

#include "engine/core/Register.h"
#include "engine/physics/Collider.h"

namespace nc {

NC_COMPONENT(KillZone)

void KillZone::OnTriggerEnter(Collider& other) {
    if (other.Owner().CompareTag("Player")) kill = true;
}

}  // namespace nc
