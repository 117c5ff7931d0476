// The head aim's front test and fade, and its reshaping during the catch.
#include "game/creature/HeadLookManager.h"

#include "engine/core/Context.h"
#include "engine/core/Register.h"
#include "game/creature/NpcAI.h"
#include "game/creature/RequiredLinks.h"

#include <algorithm>

namespace nc {

NC_COMPONENT(HeadLookManager, NC_OP(SetupHead))

void HeadLookManager::OnStart() {
    RequireLinks(*this, {{"headLookRig", headLookRig}, {"player", player}, {"ai", ai}, {"head", head}});
}

void HeadLookManager::Tick() {
    if (ai->isKilling && !isOne) {
        head->offset = kCatchOffset;
        head->minLimit = kCatchMinLimit;
        head->maxLimit = kCatchMaxLimit;
        isOne = true;
    }
    FiedlOfView();
    const float target = isInFront ? 1.0f : 0.0f;
    const float t = std::clamp(blendSpeed * Context().time.deltaTime, 0.0f, 1.0f);
    headLookRig->weight += (target - headLookRig->weight) * t;
}

void HeadLookManager::FiedlOfView() {
    // A half-space, not a cone: anywhere ahead of the creature's facing counts as in front.
    const float ahead =
        Dot(player->GetTransform().Position() - GetTransform().Position(), GetTransform().Forward());
    if (ahead > 0.0f) isInFront = true;
    if (ahead < 0.0f) isInFront = false;
}

}  // namespace nc
