// Skeleton: the door and the lights scare are being written on their own branch.
#include "game/levels/bedroom/BedRoomDoorManager.h"

#include "engine/core/Register.h"

namespace nc {

NC_COMPONENT(BedRoomDoorManager, NC_OP(OpenDoor))

void BedRoomDoorManager::OpenDoor() {
    isDoorOpen = true;
}

}  // namespace nc
