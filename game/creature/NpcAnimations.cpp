// The creature's animation setter and the shake relay.
#include "game/creature/NpcAnimations.h"

#include "engine/core/Register.h"
#include "game/creature/NpcAI.h"
#include "game/creature/RequiredLinks.h"
#include "game/player/FirstPersonController.h"

namespace nc {

NC_COMPONENT(NpcAnimations, NC_OP(Walk), NC_OP(Sprint), NC_OP(Idle), NC_OP(LookAround), NC_OP(Catch),
             NC_OP(ShakePlayerCam))

void NpcAnimations::OnStart() {
    RequireLinks(*this, {{"animator", animator}, {"fps", fps}, {"ai", ai}});
}

void NpcAnimations::Idle() {
    if (!IsActiveAndEnabled()) return;
    Play(Pose::Standing, 1.0f);
    ai->canShake = false;
}

void NpcAnimations::ShakePlayerCam() {
    // Events reach a switched-off component too; it shakes nothing.
    if (IsActiveAndEnabled() && ai->canShake) fps->Shake();
}

// Switched off for want of a link, the setter leaves the animator alone.
void NpcAnimations::Play(Pose pose, float speed) {
    if (!IsActiveAndEnabled()) return;
    animator->SetBool("IsWalk", pose == Pose::Moving);
    animator->SetBool("IsLooking", pose == Pose::Looking);
    animator->SetBool("IsCatching", pose == Pose::Catching);
    animator->speed = speed;
}

}  // namespace nc
