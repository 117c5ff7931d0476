// Navigation meshes per scene and the crowd of agents on them.
#include "engine/nav/NavModule.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

namespace nc {
namespace {
// Keeps one mesh and one crowd for the active scene and moves the joined agents on them. BuildFor
// gathers the triangles of static colliders, takes a mesh from the cache and places the agents.
// Each frame Update hands changed parameters to the crowd, steps it and writes the results back to
// the transforms. An agent's handle_ is its link to the crowd; below 0 it has no place there and
// is skipped. The crowd is built on the mesh, so it is made after it and dropped before it.
constexpr int kMaxAgents = 64;

NavAgentParams ParamsOf(const NavAgent& a) {
    return {a.radius, a.height, a.speed, a.acceleration};
}

NavMeshSettings SettingsOf(const NavMeshSurface& s) {
    return {s.agentRadius, s.agentHeight, s.agentClimb, s.maxSlope, s.cellSize, s.cellHeight};
}

// Turns the object about Y toward its horizontal motion, at most `degrees`.
void TurnToward(Transform& t, Vec3 velocity, float degrees) {
    // A horizontal speed under 0.001 gives no usable heading, so an agent that stands keeps the
    // way it faces.
    if (velocity.x * velocity.x + velocity.z * velocity.z < 1.0e-6f) return;
    const Vec3 facing = t.Forward();
    // The remainder brings the difference into -180 to 180, so the turn takes the short way:
    // facing 170 and moving toward -170 gives -340, which becomes 20.
    const float delta = std::remainder(
        (std::atan2(velocity.x, velocity.z) - std::atan2(facing.x, facing.z)) * kRadToDeg, 360.0f);
    const float turn = std::clamp(delta, -degrees, degrees);
    if (std::fabs(turn) < 1.0e-3f) return;
    t.SetRotation(Quat::AngleAxis(turn, Vec3::Up()) * t.Rotation());
}
}  // namespace

NavModule::NavModule(std::filesystem::path cacheFolder) : cache_(std::move(cacheFolder)) {}

// Agents can outlive the module, so each one still joined loses its pointer and handle here.
NavModule::~NavModule() {
    for (NavAgent* a : agents_) {
        a->module_ = nullptr;
        a->handle_ = -1;
    }
}

void NavModule::Attach(Engine& engine) {
    engine_ = &engine;
    engine.Context().Provide<NavModule>(this);
    engine.Schedule(Stage::Animation, [this] { Update(engine_->Context().time.deltaTime); });
}

void NavModule::SceneActivated(Scene& scene) {
    BuildFor(scene);
}

void NavModule::SceneEnding(Scene&) {
    // Handles mean something only to the crowd that gave them out, so they are voided before it
    // goes.
    for (NavAgent* a : agents_) a->handle_ = -1;
    crowd_.reset();
    mesh_.reset();
}

void NavModule::BuildFor(Scene& scene) {
    // Clearing first means that each early return below leaves no mesh or crowd of the previous
    // scene behind.
    SceneEnding(scene);
    NavMeshSurface* surface = scene.Active<NavMeshSurface>().First();
    if (!surface) {
        if (!agents_.empty())
            Log::Warning("scene " + scene.Name() +
                         ": navigation agents but no NavMeshSurface; they stand still");
        return;
    }
    TriangleSoup geometry;
    for (Collider* c : scene.Active<Collider>())
        if (!c->isTrigger && !c->kinematic && surface->layers.Contains(c->Owner().Layer()))
            AppendWorldTriangles(*c, geometry);
    std::string error;
    mesh_ = cache_.LoadOrBuild(scene.Name(), geometry, SettingsOf(*surface), meshFromCache_, error);
    if (!mesh_) {
        Log::Error("scene " + scene.Name() + ": object " + surface->Owner().Path() +
                   ": NavMeshSurface: " + error);
        return;
    }
    float maxRadius = surface->agentRadius;
    // The crowd takes its largest radius at construction, so the agents already joined are
    // measured before it is made.
    for (NavAgent* a : agents_) maxRadius = std::max(maxRadius, a->radius);
    crowd_ = std::make_unique<NavCrowd>(*mesh_, kMaxAgents, maxRadius);
    for (NavAgent* a : agents_) Place(*a);
}

void NavModule::Place(NavAgent& agent) {
    agent.params_ = ParamsOf(agent);
    agent.handle_ = crowd_->Add(agent.GetTransform().Position(), agent.params_);
    if (agent.handle_ < 0) {
        Log::Warning("object " + agent.Owner().Path() +
                     ": NavAgent: no navigation mesh near it (or the crowd is full)");
        return;
    }
    // The crowd may have put the agent at a nearby point of the mesh, so the object moves to where
    // the crowd has it.
    agent.GetTransform().SetPosition(crowd_->Position(agent.handle_));
}

void NavModule::Join(NavAgent& agent) {
    agent.module_ = this;
    agents_.push_back(&agent);
    // Without a crowd the agent only waits in the list; BuildFor places it once there is a mesh.
    if (crowd_) Place(agent);
}

void NavModule::Leave(NavAgent& agent) {
    if (crowd_ && agent.handle_ >= 0) crowd_->Remove(agent.handle_);
    agent.handle_ = -1;
    agent.hasPath_ = false;
    agent.module_ = nullptr;
    std::erase(agents_, &agent);
}

void NavModule::Update(float dt) {
    if (!crowd_ || dt <= 0.0f) return;
    for (NavAgent* a : agents_) {
        if (a->handle_ < 0) continue;
        // Within the stopping distance the agent stands, as one with speed 0 does.
        NavAgentParams params = ParamsOf(*a);
        if (a->hasPath_ && a->stoppingDistance > 0.0f && a->RemainingDistance() <= a->stoppingDistance)
            params.speed = 0.0f;
        // Comparing with the parameters last sent means fields edited at run time take effect on
        // the next frame, while unchanged ones cost no call.
        if (!(params == a->params_)) {
            crowd_->SetParams(a->handle_, params);
            a->params_ = params;
        }
        if (params.speed <= 0.0f) crowd_->Hold(a->handle_);
    }
    // The step comes after all parameters are in and before any position is read, so every agent
    // moves on the same state.
    crowd_->Update(dt);
    for (NavAgent* a : agents_) {
        if (a->handle_ < 0) continue;
        Transform& t = a->GetTransform();
        t.SetPosition(crowd_->Position(a->handle_));
        TurnToward(t, crowd_->Velocity(a->handle_), a->angularSpeed * dt);
    }
}

}  // namespace nc
