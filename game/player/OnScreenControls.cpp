// The on-screen controls' forwarder and its share of the touch look.
#include "game/player/OnScreenControls.h"

#include "engine/core/Context.h"
#include "engine/core/Register.h"

namespace nc {

NC_COMPONENT(OnScreenControls, NC_OP(VirtualMoveInput), NC_OP(VirtualLookInput), NC_OP(VirtualJumpInput),
             NC_OP(VirtualSprintInput), NC_OP(VirtualInteractInput))

void OnScreenControls::OnInputActions(const Input&) {
    if (!playerInputs || !lookZone || playerInputs->cursorInputForLook) return;
    // The record holds a rate, as the controller scales it by the frame time.
    const float dt = Context().time.deltaTime;
    VirtualLookInput(dt > 0.0f ? lookZone->look * (1.0f / dt) : Vec2{});
}

}  // namespace nc
