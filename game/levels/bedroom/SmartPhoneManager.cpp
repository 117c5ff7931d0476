// Skeleton: the phone call is being written on its own branch.
#include "game/levels/bedroom/SmartPhoneManager.h"

#include "engine/core/Register.h"

namespace nc {

NC_COMPONENT(SmartPhoneManager, NC_OP(CallOn))

void SmartPhoneManager::CallOn() {
    callon = true;
}

}  // namespace nc
