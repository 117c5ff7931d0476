// The input actions into the player's input record.
#include "game/player/PlayerInputs.h"

#include "engine/core/Context.h"
#include "engine/core/Register.h"

namespace nc {

NC_COMPONENT(PlayerInputs, NC_OP(MoveInput), NC_OP(LookInput), NC_OP(JumpInput), NC_OP(SprintInput),
             NC_OP(InteractInput), NC_OP(SetCursorState))

void PlayerInputs::SetCursorState(bool newState) {
    if (Input* input = Context().Find<Input>()) input->SetCursorLocked(newState);
}

void PlayerInputs::OnFocus(bool) {
    const Input* input = Context().Find<Input>();
    if (!cursorLocked || !input || input->CursorLocked()) SetCursorState(cursorLocked);
}

void PlayerInputs::SprintInput(bool value) {
    if (!sprintToggles)
        sprint = value;
    else if (value)
        sprint = !sprint;
}

void PlayerInputs::OnInputActions(const Input& input) {
    // Each handler hears its action when the value changes, as an action dispatcher reports them,
    // so what an on-screen control set through a setter stays until the device's value moves.
    const Vec2 moveNow = input.Move();
    if (moveNow != lastMove_) OnMove(lastMove_ = moveNow);
    // The input state gives this frame's turn; the record holds a rate, as the controller scales
    // it by the frame time.
    const float dt = Context().time.deltaTime;
    const Vec2 lookNow = dt > 0.0f ? input.Look() * (1.0f / dt) : Vec2{};
    if (lookNow != lastLook_) OnLook(lastLook_ = lookNow);
    if (input.Jump() != lastJump_) OnJump(lastJump_ = input.Jump());
    if (input.Sprint() != lastSprint_) OnSprint(lastSprint_ = input.Sprint());
    // A press, not a hold: the interaction ray clears it once it has acted.
    if (input.InteractDown()) OnInteracte(true);
    analogMovement = input.AnalogMovement();
}

}  // namespace nc
