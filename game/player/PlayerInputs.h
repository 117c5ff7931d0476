// The player's input record: what the controls ask for this frame, written by the input actions and
// the on-screen controls, read by the controller; the interaction ray consumes `interact`.
#pragma once

#include "engine/app/AppServices.h"
#include "engine/core/Object.h"
#include "engine/input/InputActions.h"

namespace nc {

class PlayerInputs : public Component, public InputActionListener, public FocusListener {
    NC_COMPONENT_BODY(PlayerInputs)
public:
    NC_FIELD(Vec2, move);  // x strafes right, y goes ahead
    NC_FIELD(Vec2, look);  // x turns right, y tilts down; degrees a second at sensitivity 1
    NC_FIELD(bool, jump) = false;
    NC_FIELD(bool, sprint) = false;
    NC_FIELD(bool, interact) = false;
    NC_FIELD(bool, analogMovement) = false;
    NC_FIELD(bool, cursorLocked) = true;
    NC_FIELD(bool, cursorInputForLook) = true;
    NC_FIELD(bool, sprintToggles) = false;  // a press starts the sprint and the next one ends it
    NC_FIELD(bool, invertLook) = false;     // the vertical look is flipped

    // The input actions' handlers, called with each action's current value.
    void OnMove(Vec2 value) { MoveInput(value); }
    void OnLook(Vec2 value) {
        if (cursorInputForLook) LookInput(value);
    }
    void OnJump(bool pressed) { JumpInput(pressed); }
    void OnSprint(bool pressed) { SprintInput(pressed); }
    void OnInteracte(bool pressed) { InteractInput(pressed); }

    // The plain setters the on-screen controls use; look and sprint follow the player's settings.
    void MoveInput(Vec2 value) { move = value; }
    void LookInput(Vec2 value) { look = invertLook ? Vec2{value.x, -value.y} : value; }
    void JumpInput(bool value) { jump = value; }
    void SprintInput(bool value);
    void InteractInput(bool value) { interact = value; }

    void SetCursorState(bool newState);

    void OnInputActions(const Input& input) override;
    // A focus change puts the record's lock back, but never takes the pointer from a menu, the
    // notebook or the death screen that freed it: their buttons would be out of reach.
    void OnFocus(bool) override;
    void OnStart() override { SetCursorState(cursorLocked); }

private:
    Vec2 lastMove_, lastLook_;
    bool lastJump_ = false, lastSprint_ = false;
};

}  // namespace nc
