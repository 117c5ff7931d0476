// The on-screen controls' forwarder: the touch buttons' bound calls into the player's input record.
#pragma once

#include "engine/core/Object.h"
#include "game/player/PlayerInputs.h"

namespace nc {

class OnScreenControls : public Component {
    NC_COMPONENT_BODY(OnScreenControls)
public:
    NC_FIELD(PlayerInputs*, playerInputs) = nullptr;

    void VirtualMoveInput(Vec2 value) { playerInputs->MoveInput(value); }
    void VirtualLookInput(Vec2 value) { playerInputs->LookInput(value); }
    void VirtualJumpInput(bool value) { playerInputs->JumpInput(value); }
    void VirtualSprintInput(bool value) { playerInputs->SprintInput(value); }
    void VirtualInteractInput(bool value) { playerInputs->InteractInput(value); }
};

}  // namespace nc
