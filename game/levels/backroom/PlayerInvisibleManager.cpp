// Skeleton: the ability's behaviour is being written on its own branch.
#include "game/levels/backroom/PlayerInvisibleManager.h"

#include "engine/audio/AudioCodecs.h"
#include "engine/core/Register.h"
#include "engine/render/RenderCodecs.h"

namespace nc {

NC_COMPONENT(PlayerInvisibleManager, NC_OP(InvisiblePlayer))

void PlayerInvisibleManager::OnStart() {}
void PlayerInvisibleManager::Tick() {}
void PlayerInvisibleManager::InvisiblePlayer() {}

}  // namespace nc
