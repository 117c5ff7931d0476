// One footstep per footfall event, repeats allowed.
#include "game/creature/NpcFootStep.h"

#include "engine/audio/AudioCodecs.h"
#include "engine/core/Context.h"
#include "engine/core/Register.h"
#include "game/creature/RequiredLinks.h"

#include <algorithm>

namespace nc {

// Plays one randomly chosen clip per TriggerStep call, drawing volume and pitch anew each time.
// OnStart switches the component off unless the source is linked and the clip list is filled
// without nulls, so TriggerStep can index the list without checking it again.
NC_COMPONENT(NpcFootStep, NC_OP(TriggerStep))

void NpcFootStep::OnStart() {
    const bool clips =
        !footStepsSounds.empty() && std::ranges::find(footStepsSounds, nullptr) == footStepsSounds.end();
    // The clip check is a bool, so `this` merely serves as a non-null pointer for a passed check.
    RequireLinks(*this, {{"footStepSrc", footStepSrc},
                         {"footStepsSounds (one at least, no gaps)", clips ? this : nullptr}});
}

void NpcFootStep::TriggerStep() {
    // Events reach a switched-off component too; it stays silent.
    if (!IsActiveAndEnabled()) return;
    Random& random = Context().random;
    const int i = random.Range(0, static_cast<int>(footStepsSounds.size()));
    footStepSrc->volume = random.Range(0.8f, 1.0f);
    footStepSrc->pitch = random.Range(0.9f, 1.2f);
    footStepSrc->PlayOneShot(footStepsSounds[static_cast<std::size_t>(i)]);
}

}  // namespace nc
