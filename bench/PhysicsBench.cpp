// Collision queries, the character mover and navigation in the game's maze and a generated one.
#include "MazeBench.h"

#include "engine/core/Context.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshCache.h"
#include "engine/physics/CharacterMover.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace nc::bench {
namespace {

// Rays from the floor points at eye height, each in a direction of its own.
struct RaySet {
    std::vector<Vec3> origins, directions;
    explicit RaySet(const GameMaze& maze, int count) {
        for (const Vec3& p : maze.FloorPoints(count, 11)) {
            const float a = static_cast<float>(origins.size()) * 2.39996f;  // golden angle
            origins.push_back(p + Vec3{0, 1.6f, 0});
            directions.push_back({std::sin(a), -0.1f, std::cos(a)});
        }
    }
};

void BM_Physics_RayCast1000(benchmark::State& state) {
    GameMaze maze;
    const RaySet rays(maze, 1000);
    PhysicsWorld& world = maze.physics.World();
    int hits = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < rays.origins.size(); ++i) {
            RaycastHit hit;
            hits += world.RayCast(rays.origins[i], rays.directions[i], 5.0f, hit) ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Physics_RayCast1000)->Unit(benchmark::kMicrosecond);

// One walking step of the player's capsule, round and round a floor point (so into walls too).
void BM_Physics_MoverStep(benchmark::State& state) {
    GameMaze maze;
    SceneObject* player = maze.engine.ActiveScene()->CreateObject("BenchPlayer");
    player->GetTransform().SetPosition(maze.FloorPoints(1, 5)[0]);
    auto* mover = player->AddComponent<CharacterMover>();
    mover->center = {0, 1, 0};
    mover->radius = 0.4f;
    mover->height = 1.8f;
    mover->Owner().SetActive(false);
    mover->Owner().SetActive(true);
    int step = 0;
    for (auto _ : state) {
        const float a = static_cast<float>(step++ % 360) * kDegToRad;
        mover->Move(Vec3{std::sin(a), 0.0f, std::cos(a)} * (4.0f / 60.0f) + Vec3{0, -2.0f / 60.0f, 0});
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Physics_MoverStep);

void BM_Nav_BuildMaze40(benchmark::State& state) {
    const TriangleSoup maze = GridMaze(40);
    int polygons = 0;
    for (auto _ : state) {
        std::string error;
        std::unique_ptr<NavMesh> mesh = NavMesh::Build(maze, {}, error);
        if (!mesh)
            state.SkipWithError(error.c_str());
        else
            polygons = mesh->PolygonCount();
    }
    state.counters["polygons"] = polygons;
}
BENCHMARK(BM_Nav_BuildMaze40)->Unit(benchmark::kMillisecond);

// Hashing the inputs, reading and checking the file and making the runtime mesh.
void BM_Nav_LoadMaze40FromCache(benchmark::State& state) {
    const TriangleSoup maze = GridMaze(40);
    const std::filesystem::path folder = BenchTempFolder("navcache");
    NavMeshCache cache(folder);
    std::string error;
    bool fromCache = false;
    cache.LoadOrBuild("maze40", maze, {}, fromCache, error);
    for (auto _ : state) {
        std::unique_ptr<NavMesh> mesh = cache.LoadOrBuild("maze40", maze, {}, fromCache, error);
        if (!mesh || !fromCache) state.SkipWithError("the cache did not serve the mesh");
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Nav_LoadMaze40FromCache)->Unit(benchmark::kMillisecond);

// Ten agents crossing the maze to points far from them; one frame's update of the crowd and of
// their objects.
void BM_Nav_CrowdUpdate10(benchmark::State& state) {
    GameMaze maze;
    const std::vector<Vec3> points = maze.FloorPoints(20, 3);
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 10; ++i) {
        SceneObject* o = maze.engine.ActiveScene()->CreateObject("BenchAgent");
        o->GetTransform().SetPosition(points[static_cast<std::size_t>(i)]);
        agents.push_back(o->AddComponent<NavAgent>());
        agents.back()->SetDestination(points[static_cast<std::size_t>(i + 10)]);
    }
    int frame = 0;
    for (auto _ : state) {
        maze.nav.Update(1.0f / 60.0f);
        if (++frame % 600 == 0)  // new errands before they all arrive
            for (std::size_t i = 0; i < agents.size(); ++i)
                agents[i]->SetDestination(points[(i + frame / 600) % 20]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Nav_CrowdUpdate10);

}  // namespace
}  // namespace nc::bench
