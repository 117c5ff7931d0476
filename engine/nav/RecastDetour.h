// What the Recast and Detour backend files share: the mesh and its query. Included only by them.
#pragma once

#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavMesh.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>

namespace nc {

inline constexpr unsigned short kWalkableFlag = 1;

// How the crowd steers an agent. Avoidance samples few velocities: the game's crowds are a
// creature or two, for whom a cheap, steady choice beats a fine one.
inline dtCrowdAgentParams CrowdParams(const NavAgentParams& p) {
    dtCrowdAgentParams params{};
    params.radius = p.radius;
    params.height = p.height;
    params.maxSpeed = std::max(p.speed, 0.0f);
    params.maxAcceleration = std::max(p.acceleration, 0.0f);
    params.collisionQueryRange = p.radius * 12.0f;
    params.pathOptimizationRange = p.radius * 30.0f;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                         DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    params.obstacleAvoidanceType = 0;
    params.separationWeight = 2.0f;
    return params;
}

inline dtObstacleAvoidanceParams AvoidanceParams() {
    dtObstacleAvoidanceParams a{};
    a.velBias = 0.5f;
    a.weightDesVel = 2.0f;
    a.weightCurVel = 0.75f;
    a.weightSide = 0.75f;
    a.weightToi = 2.5f;
    a.horizTime = 2.5f;
    a.gridSize = 33;
    a.adaptiveDivs = 5;
    a.adaptiveRings = 2;
    a.adaptiveDepth = 1;
    return a;
}

struct NavMesh::Backend {
    ~Backend();
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
};

}  // namespace nc
