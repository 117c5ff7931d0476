// The creature's animation setter and the shake relay.
#include "game/creature/NpcAnimations.h"

#include "engine/core/Register.h"
#include "game/creature/NpcAI.h"
#include "game/creature/RequiredLinks.h"
#include "game/player/FirstPersonController.h"

namespace nc {

NC_COMPONENT(NpcAnimations, NC_OP(Walk), NC_OP(Sprint), NC_OP(Idle), NC_OP(ShakePlayerCam))

void NpcAnimations::OnStart() {
    RequireLinks(*this, {{"animator", animator}, {"fps", fps}, {"ai", ai}});
}

void NpcAnimations::Idle() {
    Play(false, 1.0f);
    ai->canShake = false;
}

void NpcAnimations::ShakePlayerCam() {
    // Events reach a switched-off component too; it shakes nothing.
    if (IsActiveAndEnabled() && ai->canShake) fps->Shake();
}

}  // namespace nc
