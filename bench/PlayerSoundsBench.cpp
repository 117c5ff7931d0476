// The per-frame cost of the player's footsteps (the ground probe in the real maze) and of the
// invisibility ability while it runs.
#include "MazeBench.h"

#include "game/levels/backroom/PlayerInvisibleManager.h"
#include "game/player/CharacterFootSteps.h"

#include <benchmark/benchmark.h>

namespace nc::bench {
namespace {

void BM_Player_FootstepsTick(benchmark::State& state) {
    GameMaze maze;
    auto* steps = maze.engine.ActiveScene()->Find("Player")->GetComponent<CharacterFootSteps>();
    for (auto _ : state) steps->Tick();
    benchmark::DoNotOptimize(steps->isGrounded);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Player_FootstepsTick);

// Each round makes the player invisible again, so every tick takes the invisible path.
void BM_Invisibility_InvisibleTick(benchmark::State& state) {
    GameMaze maze;
    Scene& scene = *maze.engine.ActiveScene();
    auto* ability = scene.Find("PlayerInvisibleManager")->GetComponent<PlayerInvisibleManager>();
    for (auto _ : state) {
        ability->isPlayerInvisible = true;
        ability->currentTime = 0.0f;
        ability->Tick();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Invisibility_InvisibleTick);

}  // namespace
}  // namespace nc::bench
