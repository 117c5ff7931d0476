// The bedroom door: usable once the lights have gone out; opening it leads into the maze.
#pragma once

#include "engine/core/Object.h"

namespace nc {

class BedRoomDoorManager : public Component {
    NC_COMPONENT_BODY(BedRoomDoorManager)
public:
    NC_FIELD(bool, isDoorOpen) = false;
    NC_FIELD(bool, canInteractWithDoor) = false;

    void OpenDoor();  // the ray's press
};

}  // namespace nc
