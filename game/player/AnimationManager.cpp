// Registration of the player body's animation flag setter.
#include "game/player/AnimationManager.h"

#include "engine/core/Register.h"

namespace nc {

NC_COMPONENT(AnimationManager, NC_OP(PlayIdleAnimation), NC_OP(PlaySprintAnimation), NC_OP(PlayWalkAnimation))

}  // namespace nc
