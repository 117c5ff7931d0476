// The input actions through the binding map: what the player's input record reads every frame.
#include "engine/input/Input.h"
#include "engine/input/InputBindings.h"

#include <benchmark/benchmark.h>

namespace nc {
namespace {

// Move, look, sprint, jump and interact, as PlayerInputs reads them once a frame, with a game's
// three actions defined beside the engine's.
void BM_Input_ActionsPerFrame(benchmark::State& state) {
    Time clock;
    clock.deltaTime = 1.0f / 60.0f;
    Input input(clock);
    input.Bindings().Define("hint", {{Key::H}, {}});
    input.Bindings().Define("invisibility", {{Key::Q}, {GamepadButton::Y}});
    input.Bindings().Define("notebook", {{Key::Tab}, {GamepadButton::Back}});
    InputFeed feed(input);
    feed.SetKey(Key::W, true);
    for (auto _ : state) {
        benchmark::DoNotOptimize(input.Move());
        benchmark::DoNotOptimize(input.Look());
        benchmark::DoNotOptimize(input.Sprint());
        benchmark::DoNotOptimize(input.Jump());
        benchmark::DoNotOptimize(input.InteractDown());
        benchmark::DoNotOptimize(input.PauseDown());
        benchmark::DoNotOptimize(input.Bindings().Down(input, "notebook"));
    }
}
BENCHMARK(BM_Input_ActionsPerFrame);

}  // namespace
}  // namespace nc
