// The footstep clips of each surface the player can walk on, found by the surface's tag.
#pragma once

#include "engine/audio/SoundClip.h"
#include "engine/core/CodecFwd.h"
#include "engine/core/Object.h"

#include <memory>
#include <string>
#include <vector>

namespace nc {

// One surface: the tag its colliders carry and the steps heard on it.
struct Layer {
    std::string layerTag;
    std::vector<std::shared_ptr<SoundClip>> footstepsSounds;
};

class FootStepManager : public Component {
    NC_COMPONENT_BODY(FootStepManager)
public:
    NC_FIELD(std::vector<Layer>, layers);

    // One of the clips of the first layer whose tag is exactly `tag`, each as likely; null when no
    // layer has that tag or its list is empty.
    std::shared_ptr<SoundClip> AudioClipsSurface(const std::string& tag);
};

// {"layerTag": "carpet", "footstepsSounds": ["sounds/footstep_carpet1.ogg", ...]}
template <>
struct Codec<Layer>;

}  // namespace nc
