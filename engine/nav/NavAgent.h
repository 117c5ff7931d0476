// An agent that walks the scene's navigation mesh toward a destination; its object follows it
// and turns to face where it goes.
#pragma once

#include "engine/core/Object.h"
#include "engine/nav/NavCrowd.h"

namespace nc {

class NavModule;

class NavAgent : public Component {
    NC_COMPONENT_BODY(NavAgent)
public:
    NC_FIELD(float, speed) = 3.5f;           // metres per second; 0 holds the agent where it is
    NC_FIELD(float, angularSpeed) = 120.0f;  // degrees per second
    NC_FIELD(float, acceleration) = 8.0f;
    NC_FIELD(float, stoppingDistance) = 0.0f;
    NC_FIELD(float, radius) = 0.5f;
    NC_FIELD(float, height) = 2.0f;

    void OnEnable() override;
    void OnDisable() override;
    ~NavAgent() override;

    // Aims at the nearest point of the mesh to `target`; false when the mesh has none near it
    // (or the scene has no navigation), and the agent keeps its former destination.
    bool SetDestination(Vec3 target);
    void ResetPath();  // forgets the destination and slows to a halt
    bool HasPath() const { return hasPath_; }
    Vec3 Destination() const { return destination_; }  // on the mesh
    // Along the path to the destination (0 without one).
    float RemainingDistance() const;
    // From the agent through the path's next corners toward the destination (empty without one).
    std::vector<Vec3> Path() const;
    Vec3 Velocity() const;
    bool OnMesh() const { return handle_ >= 0; }

private:
    friend class NavModule;
    NavModule* module_ = nullptr;
    int handle_ = -1;
    NavAgentParams params_;  // as the crowd has them
    bool hasPath_ = false;
    Vec3 destination_{};
};

}  // namespace nc
