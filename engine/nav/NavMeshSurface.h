// A scene's navigation settings: the agent size its mesh is built for and the layers whose static
// colliders make the walkable geometry. One per scene; a scene without one has no navigation.
#pragma once

#include "engine/core/Object.h"
#include "engine/physics/LayerMask.h"

namespace nc {

class NavMeshSurface : public Component {
    NC_COMPONENT_BODY(NavMeshSurface)
public:
    NC_FIELD(float, agentRadius) = 0.4f;
    NC_FIELD(float, agentHeight) = 2.0f;
    NC_FIELD(float, agentClimb) = 0.3f;
    NC_FIELD(float, maxSlope) = 45.0f;
    NC_FIELD(float, cellSize) = 0.15f;
    NC_FIELD(float, cellHeight) = 0.1f;
    NC_FIELD(LayerMask, layers) = LayerMask::All();
};

}  // namespace nc
