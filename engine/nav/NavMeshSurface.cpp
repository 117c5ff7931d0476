// Registration of the scene's navigation settings.
#include "engine/nav/NavMeshSurface.h"

#include "engine/core/Register.h"
#include "engine/physics/PhysicsCodecs.h"

namespace nc {

NC_COMPONENT(NavMeshSurface)

}  // namespace nc
