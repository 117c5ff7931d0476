// Agents on DetourCrowd: steering, local avoidance and path following on a navigation mesh.
#include "engine/nav/NavCrowd.h"
#include "engine/nav/RecastDetour.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>

namespace nc {
namespace {
// How far from a point the mesh is searched for the nearest point on it.
constexpr float kPlacementReach = 4.0f;

Vec3 ToVec(const float* v) {
    return {v[0], v[1], v[2]};
}
}  // namespace

// Owns the crowd but only borrows the mesh, so the NavMesh must outlive the NavCrowd built on it.
struct NavCrowd::Backend {
    const NavMesh::Backend& mesh;
    dtCrowd* crowd = dtAllocCrowd();
    explicit Backend(const NavMesh::Backend& m) : mesh(m) {}
    ~Backend() { dtFreeCrowd(crowd); }
};

NavCrowd::NavCrowd(const NavMesh& mesh, int maxAgents, float maxAgentRadius)
    : backend_(std::make_unique<Backend>(mesh.Get())) {
    // init comes first because it fills the avoidance slots with Detour's defaults and would
    // overwrite parameters set earlier.
    backend_->crowd->init(maxAgents, maxAgentRadius, backend_->mesh.mesh);
    backend_->crowd->getEditableFilter(0)->setIncludeFlags(kWalkableFlag);
    const dtObstacleAvoidanceParams avoidance = AvoidanceParams();
    backend_->crowd->setObstacleAvoidanceParams(0, &avoidance);
}

NavCrowd::~NavCrowd() = default;

int NavCrowd::Add(Vec3 position, const NavAgentParams& params) {
    const float extents[3] = {kPlacementReach, kPlacementReach, kPlacementReach};
    dtPolyRef ref = 0;
    float placed[3] = {};
    // A search that finds nothing still reports success with a zero ref, so both are tested. Vec3
    // is passed as three consecutive floats.
    if (dtStatusFailed(backend_->mesh.query->findNearestPoly(&position.x, extents, &backend_->mesh.filter,
                                                             &ref, placed)) ||
        !ref)
        return -1;
    const dtCrowdAgentParams p = CrowdParams(params);
    return backend_->crowd->addAgent(placed, &p);
}

void NavCrowd::Remove(int agent) {
    // Frees the slot, which a later Add may hand out again, so the caller must forget the handle.
    backend_->crowd->removeAgent(agent);
}

void NavCrowd::SetParams(int agent, const NavAgentParams& params) {
    const dtCrowdAgentParams p = CrowdParams(params);
    backend_->crowd->updateAgentParameters(agent, &p);
}

bool NavCrowd::SetDestination(int agent, Vec3 target, Vec3& placed) {
    // Detour derives these from the largest agent radius: 0.5 gives 1, 0.75 and 1, each of which
    // is raised to 4 here.
    const float* extents = backend_->crowd->getQueryHalfExtents();
    const float reach[3] = {std::max(extents[0], kPlacementReach), std::max(extents[1], kPlacementReach),
                            std::max(extents[2], kPlacementReach)};
    dtPolyRef ref = 0;
    float nearest[3] = {};
    const dtQueryFilter* filter = backend_->crowd->getFilter(0);
    if (dtStatusFailed(backend_->mesh.query->findNearestPoly(&target.x, reach, filter, &ref, nearest)) ||
        !ref)
        return false;
    placed = ToVec(nearest);
    // The same place again (a patrol asks every frame) keeps the search or path in hand: a new
    // request would start over from the first frame's short search, which ends at the nearest wall
    // when the way is long.
    const dtCrowdAgent* a = backend_->crowd->getAgent(agent);
    // After Stop or a failed search there is nothing in hand to keep, so those states ask again
    // even for the same place.
    if (a->targetState != DT_CROWDAGENT_TARGET_NONE && a->targetState != DT_CROWDAGENT_TARGET_FAILED &&
        a->targetRef == ref && dtVequal(a->targetPos, nearest))
        return true;
    return backend_->crowd->requestMoveTarget(agent, ref, nearest);
}

void NavCrowd::Stop(int agent) {
    backend_->crowd->resetMoveTarget(agent);
}

void NavCrowd::Hold(int agent) {
    dtCrowdAgent* a = backend_->crowd->getEditableAgent(agent);
    // The actual, desired and avoidance-adjusted velocities are all cleared, since what remained
    // in one could carry the agent on. The target stays, unlike after Stop.
    dtVset(a->vel, 0.0f, 0.0f, 0.0f);
    dtVset(a->dvel, 0.0f, 0.0f, 0.0f);
    dtVset(a->nvel, 0.0f, 0.0f, 0.0f);
}

void NavCrowd::Update(float dt) {
    backend_->crowd->update(dt, nullptr);
}

Vec3 NavCrowd::Position(int agent) const {
    return ToVec(backend_->crowd->getAgent(agent)->npos);
}

Vec3 NavCrowd::Velocity(int agent) const {
    return ToVec(backend_->crowd->getAgent(agent)->vel);
}

std::vector<Vec3> NavCrowd::Path(int agent, Vec3 destination) const {
    const dtCrowdAgent* a = backend_->crowd->getAgent(agent);
    std::vector<Vec3> path{ToVec(a->npos)};
    // The crowd knows just the next few corners, so on a long way the last leg is a straight line
    // to the destination and the distance can come out short. Each corner is three floats: corner
    // 2 starts at index 6.
    for (int i = 0; i < a->ncorners; ++i) {
        path.push_back(ToVec(&a->cornerVerts[i * 3]));
        // The end corner is the destination itself, so returning here keeps it from being listed
        // twice.
        if (a->cornerFlags[i] & DT_STRAIGHTPATH_END) return path;
    }
    path.push_back(destination);
    return path;
}

float NavCrowd::RemainingDistance(int agent, Vec3 destination) const {
    const std::vector<Vec3> path = Path(agent, destination);
    float total = 0.0f;
    // From (0,0,0) by a corner at (3,0,0) to (3,0,4) the legs are 3 and 4, giving 7.
    for (std::size_t i = 1; i < path.size(); ++i) total += Distance(path[i - 1], path[i]);
    return total;
}

}  // namespace nc
