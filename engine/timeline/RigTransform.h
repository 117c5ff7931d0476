// Marks an object that a cutscene's rig-bound transform track may drive; removing it hands the
// object back to the game.
#pragma once

#include "engine/core/Object.h"

namespace nc {

class RigTransform : public Component {
    NC_COMPONENT_BODY(RigTransform)
};

}  // namespace nc
