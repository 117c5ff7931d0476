// What the engine's navigation layer costs over DetourCrowd itself: ten agents on the maze's mesh
// with the same errands, updated through NavModule and straight on a dtCrowd, in one run.
#include "MazeBench.h"

#include "engine/nav/NavAgent.h"
#include "engine/nav/RecastDetour.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

namespace nc::bench {
namespace {

using Clock = std::chrono::steady_clock;

// A Detour mesh, query and crowd of the same bytes the engine's mesh was made from, steering with
// the same settings.
struct RawCrowd {
    dtNavMesh* mesh = dtAllocNavMesh();
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    dtCrowd* crowd = dtAllocCrowd();
    std::vector<int> agents;

    RawCrowd(const std::string& data, const std::vector<Vec3>& starts, const std::vector<Vec3>& goals) {
        // The tile needs a buffer of its own from Detour's allocator: DT_TILE_FREE_DATA makes the
        // mesh its owner, and the mesh frees it with dtFree. Memory belonging to the string must
        // not be passed here.
        auto* tile = static_cast<unsigned char*>(dtAlloc(data.size(), DT_ALLOC_PERM));
        std::memcpy(tile, data.data(), data.size());
        mesh->init(tile, static_cast<int>(data.size()), DT_TILE_FREE_DATA);
        query->init(mesh, 2048);
        // Room for 64 agents with a radius of up to 0.5; the benchmark adds ten.
        crowd->init(64, 0.5f, mesh);
        // Only polygons with the lowest flag bit set pass filter 0, which the searches below use
        // too.
        crowd->getEditableFilter(0)->setIncludeFlags(1);
        const dtObstacleAvoidanceParams avoidance = AvoidanceParams();
        crowd->setObstacleAvoidanceParams(0, &avoidance);
        const dtCrowdAgentParams p = CrowdParams(NavAgentParams{});
        // Half sizes of the search box, so a point may snap to a polygon up to 4 units away along
        // each axis.
        const float extents[3] = {4, 4, 4};
        // Starts and goals are paired by index, so there must be at least as many goals as starts.
        for (std::size_t i = 0; i < starts.size(); ++i) {
            dtPolyRef ref = 0;
            float at[3];
            // Passing the address of x relies on x, y and z lying next to each other as three
            // floats.
            query->findNearestPoly(&starts[i].x, extents, crowd->getFilter(0), &ref, at);
            agents.push_back(crowd->addAgent(at, &p));
            // Overwrites ref and at with the goal, so the agent has to be added at its start
            // before this search.
            query->findNearestPoly(&goals[i].x, extents, crowd->getFilter(0), &ref, at);
            crowd->requestMoveTarget(agents.back(), ref, at);
        }
    }
    // The crowd and the query point to the mesh, so the mesh goes last.
    ~RawCrowd() {
        dtFreeCrowd(crowd);
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
};

void BM_Nav_CrowdOverhead(benchmark::State& state) {
    GameMaze maze;
    const std::vector<Vec3> points = maze.FloorPoints(20, 3);
    // The first ten points are starts and the last ten goals; both crowds get the same pairs.
    const std::vector<Vec3> starts(points.begin(), points.begin() + 10),
        goals(points.begin() + 10, points.end());
    for (std::size_t i = 0; i < starts.size(); ++i) {
        SceneObject* o = maze.engine.ActiveScene()->CreateObject("BenchAgent");
        o->GetTransform().SetPosition(starts[i]);
        o->AddComponent<NavAgent>()->SetDestination(goals[i]);
    }
    RawCrowd raw(maze.nav.Mesh()->Data(), starts, goals);
    double ours = 0.0, direct = 0.0;
    float sink = 0.0f;
    // Each lambda adds only its own call's time to its sum, as the benchmark's own time covers
    // both sides together.
    const auto timeOurs = [&] {
        const auto t0 = Clock::now();
        maze.nav.Update(1.0f / 60.0f);
        ours += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    };
    const auto timeDirect = [&] {
        const auto t0 = Clock::now();
        raw.crowd->update(1.0f / 60.0f, nullptr);
        for (int a : raw.agents) sink += raw.crowd->getAgent(a)->npos[0];  // as the engine reads them back
        direct += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    };
    TakeTurns(state, timeOurs, timeDirect);
    benchmark::DoNotOptimize(sink);
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_us"] = ours / n;
    state.counters["detour_us"] = direct / n;
    // The iteration count cancels out, so the raw sums will do: 110 against 100 gives 10 percent,
    // and a negative figure means the engine's side took less time.
    state.counters["overhead_pct"] = 100.0 * (ours / direct - 1.0);
}
// 600 steps of 1/60 s are ten simulated seconds; the fixed count makes every run cover the same
// stretch of the walk, as destinations are set only once.
BENCHMARK(BM_Nav_CrowdOverhead)->Iterations(600);

}  // namespace
}  // namespace nc::bench
