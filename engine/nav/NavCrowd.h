// Agents walking a navigation mesh together, steering around each other.
#pragma once

#include "engine/core/Math.h"

#include <memory>
#include <vector>

namespace nc {

class NavMesh;

struct NavAgentParams {
    float radius = 0.5f;
    float height = 2.0f;
    float speed = 3.5f;
    float acceleration = 8.0f;
    bool operator==(const NavAgentParams&) const = default;
};

class NavCrowd {
public:
    NavCrowd(const NavMesh& mesh, int maxAgents, float maxAgentRadius);
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    // The agent's handle, or -1 when the crowd is full or nothing of the mesh is near `position`.
    int Add(Vec3 position, const NavAgentParams& params);
    void Remove(int agent);
    void SetParams(int agent, const NavAgentParams& params);
    // Aims the agent at the nearest point of the mesh to `target`; false when none is near.
    bool SetDestination(int agent, Vec3 target, Vec3& placed);
    void Stop(int agent);  // forgets the destination; the agent slows to a halt
    // Zero speed holds an agent exactly where it is.
    void Hold(int agent);
    void Update(float dt);

    Vec3 Position(int agent) const;
    Vec3 Velocity(int agent) const;
    // The agent's position, the path's next corners, then the destination unless the last corner is it.
    std::vector<Vec3> Path(int agent, Vec3 destination) const;
    // Along Path.
    float RemainingDistance(int agent, Vec3 destination) const;

private:
    struct Backend;
    std::unique_ptr<Backend> backend_;
};

}  // namespace nc
