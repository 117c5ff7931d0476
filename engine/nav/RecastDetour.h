// What the Recast and Detour backend files share: the mesh and its query. Included only by them.
#pragma once

#include "engine/nav/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

namespace nc {

inline constexpr unsigned short kWalkableFlag = 1;

struct NavMesh::Backend {
    ~Backend();
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
};

}  // namespace nc
