// The creature's footsteps: a random clip at each footfall event of its walk and sprint cycles.
#pragma once

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Object.h"

#include <memory>
#include <vector>

namespace nc {

class NpcFootStep : public Component {
    NC_COMPONENT_BODY(NpcFootStep)
public:
    NC_FIELD(SoundSource*, footStepSrc) = nullptr;
    NC_FIELD(std::vector<std::shared_ptr<SoundClip>>, footStepsSounds);

    void OnStart() override;
    void TriggerStep();  // called by the clips' footfall events
};

}  // namespace nc
