// The maze creature's own share of a frame: its per-frame steps on patrol, and in a chase, where
// it aims its agent at the player every frame.
#include "MazeBench.h"

#include "game/creature/NpcAI.h"

namespace nc::bench {
namespace {

void BM_Creature_Tick(benchmark::State& state) {
    GameMaze maze;
    Scene& scene = *maze.engine.ActiveScene();
    auto* ai = scene.Find("Creature")->GetComponent<NpcAI>();
    SceneObject* player = scene.Find("Player");
    const bool chase = state.range(0) != 0;
    const Vec3 creature = ai->GetTransform().Position();
    // Within sight for the chase (but out of reach, so it never catches); far away for the patrol.
    player->GetTransform().SetPosition(creature + Vec3{chase ? 0.5f * ai->seeDistance : 30.0f, 0.0f, 0.0f});
    for (auto _ : state) ai->Tick();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Creature_Tick)->ArgName("chase")->Arg(0)->Arg(1);

}  // namespace
}  // namespace nc::bench
