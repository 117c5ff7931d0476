// What the physics and navigation benchmarks walk in: the game's maze scene with the collision
// and navigation modules, and a generated grid maze of any size.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/nav/NavModule.h"
#include "engine/physics/ColliderGeometry.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/QualitySettings.h"
#include "engine/setup/EngineBuilder.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace nc::bench {

inline std::filesystem::path BenchTempFolder(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("nc-bench-" + name + "-" + std::to_string(::getpid()));
}

// The backroom scene, loaded once per benchmark that asks for it; its navigation mesh is built
// without a cache, and its settings live in a store in memory.
class GameMaze {
public:
    GameMaze() : engine(NC_CONTENT_DIR), modules(EngineBuilder().Physics().Nav().Build(engine)) {
        engine.Context().Provide<Prefs>(&prefs);
        engine.Context().Provide<QualitySettings>(&quality);
        std::string error;
        if (!engine.LoadCatalogue(error) || !engine.LoadSceneNow(kBackroom, error) || !nav.Mesh()) {
            std::fprintf(stderr, "bench: the maze scene: %s\n", error.c_str());
            std::exit(1);
        }
        engine.Frame(0.02f);  // one physics step: every collider at its place
    }
    ~GameMaze() { engine.Shutdown(); }

    // Points on the maze's walkable floor, drawn with a fixed seed.
    std::vector<Vec3> FloorPoints(int count, std::uint64_t seed) const {
        Vec3 low{1e9f, 0, 1e9f}, high{-1e9f, 0, -1e9f};
        nav.Mesh()->ForEachPolygon([&](const std::vector<Vec3>& outline) {
            for (const Vec3& p : outline) {
                low = {std::min(low.x, p.x), 0, std::min(low.z, p.z)};
                high = {std::max(high.x, p.x), 0, std::max(high.z, p.z)};
            }
        });
        Random random;
        random.Seed(seed);
        std::vector<Vec3> points;
        while (static_cast<int>(points.size()) < count) {
            Vec3 p{random.Range(low.x, high.x), 0.0f, random.Range(low.z, high.z)};
            if (nav.Mesh()->NearestPoint(p, 0.5f, p) && p.y < 0.5f) points.push_back(p);
        }
        return points;
    }

    static constexpr int kBackroom = 3;
    Prefs prefs{std::filesystem::path()};
    QualitySettings quality;
    Engine engine;
    std::unique_ptr<EngineModules> modules;
    PhysicsModule& physics = modules->Physics();
    NavModule& nav = modules->Nav();
};

// A square maze of `cells` x `cells` rooms 3 m across, carved by a depth-first walk with a
// fixed seed: a floor and one box for every wall left standing.
inline TriangleSoup GridMaze(int cells) {
    constexpr float kCell = 3.0f, kThick = 0.2f, kHeight = 2.8f;
    const auto index = [cells](int x, int z) { return static_cast<std::size_t>(z * cells + x); };
    std::vector<bool> eastOpen(index(cells, cells)), northOpen(index(cells, cells)),
        seen(index(cells, cells));
    Random random;
    random.Seed(7);
    std::vector<std::pair<int, int>> stack{{0, 0}};
    seen[0] = true;
    while (!stack.empty()) {
        const auto [x, z] = stack.back();
        std::vector<std::pair<int, int>> next;
        for (const auto& [dx, dz] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            if (x + dx >= 0 && x + dx < cells && z + dz >= 0 && z + dz < cells &&
                !seen[index(x + dx, z + dz)])
                next.emplace_back(x + dx, z + dz);
        if (next.empty()) {
            stack.pop_back();
            continue;
        }
        const auto [nx, nz] = next[static_cast<std::size_t>(random.Range(0, static_cast<int>(next.size())))];
        if (nx != x) eastOpen[index(std::min(x, nx), z)] = true;
        if (nz != z) northOpen[index(x, std::min(z, nz))] = true;
        seen[index(nx, nz)] = true;
        stack.emplace_back(nx, nz);
    }
    TriangleSoup soup;
    const float side = kCell * static_cast<float>(cells);
    const Mat4 identity = Mat4::Identity();
    AppendBoxTriangles(identity, {side * 0.5f, -0.05f, side * 0.5f}, {side, 0.1f, side}, soup);
    const float y = kHeight * 0.5f;
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            const float cx = (static_cast<float>(x) + 0.5f) * kCell,
                        cz = (static_cast<float>(z) + 0.5f) * kCell;
            if (!eastOpen[index(x, z)])
                AppendBoxTriangles(identity, {cx + kCell * 0.5f, y, cz}, {kThick, kHeight, kCell + kThick},
                                   soup);
            if (!northOpen[index(x, z)])
                AppendBoxTriangles(identity, {cx, y, cz + kCell * 0.5f}, {kCell + kThick, kHeight, kThick},
                                   soup);
            if (x == 0) AppendBoxTriangles(identity, {0, y, cz}, {kThick, kHeight, kCell + kThick}, soup);
            if (z == 0) AppendBoxTriangles(identity, {cx, y, 0}, {kCell + kThick, kHeight, kThick}, soup);
        }
    return soup;
}

// Runs our call and the library's own once each an iteration, taking turns at going first, so that
// neither always meets the caches the other warmed.
template <class Ours, class Direct>
void TakeTurns(benchmark::State& state, Ours ours, Direct direct) {
    bool oursFirst = true;
    for (auto _ : state) {
        if (oursFirst) {
            ours();
            direct();
        } else {
            direct();
            ours();
        }
        oursFirst = !oursFirst;
    }
}

}  // namespace nc::bench
