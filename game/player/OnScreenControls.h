// The on-screen controls' forwarder: the touch controls' calls into the player's input record,
// through the record's plain setters, which the player's settings for devices do not gate.
#pragma once

#include "engine/core/Object.h"
#include "engine/input/InputActions.h"
#include "engine/ui/TouchControls.h"
#include "game/player/PlayerInputs.h"

namespace nc {

class OnScreenControls : public Component, public InputActionListener {
    NC_COMPONENT_BODY(OnScreenControls)
public:
    NC_FIELD(PlayerInputs*, playerInputs) = nullptr;
    NC_FIELD(ui::TouchLookZone*, lookZone) = nullptr;

    void VirtualMoveInput(Vec2 value) { playerInputs->MoveInput(value); }
    void VirtualLookInput(Vec2 value) { playerInputs->LookInput(value); }
    void VirtualJumpInput(bool value) { playerInputs->JumpInput(value); }
    void VirtualSprintInput(bool value) { playerInputs->SprintInput(value); }
    void VirtualInteractInput(bool value) { playerInputs->InteractInput(value); }

    // The look zone's drag is the touch look. The input actions carry it along with the mouse and
    // the stick, and the record drops all of those while cursorInputForLook is clear: then the
    // zone's look comes in here, through the setter, as the touch look never depends on that flag.
    void OnInputActions(const Input& input) override;
};

}  // namespace nc
