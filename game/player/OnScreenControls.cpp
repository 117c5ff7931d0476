// Registration of the on-screen controls' forwarder.
#include "game/player/OnScreenControls.h"

#include "engine/core/Register.h"

namespace nc {

NC_COMPONENT(OnScreenControls, NC_OP(VirtualMoveInput), NC_OP(VirtualLookInput), NC_OP(VirtualJumpInput),
             NC_OP(VirtualSprintInput), NC_OP(VirtualInteractInput))

}  // namespace nc
