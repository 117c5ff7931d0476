// Timed, pressed or bound moves to the next scene.
#include "game/flow/SceneAdvance.h"

#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/Register.h"
#include "engine/input/Input.h"
#include "game/flow/LoadingManager.h"

namespace nc {

// The timer begun in OnStart, a press seen in Tick and an interface event all end in Go, which
// loads the target scene directly or through the loading scene.
NC_COMPONENT(SceneAdvance, NC_OP(Go))

void SceneAdvance::OnStart() {
    if (afterSeconds > 0.0f) StartSequence(GoLater());
}

void SceneAdvance::Tick() {
    if (onAnyPress && Context().Get<Input>().AnyKeyDown()) Go();
}

Sequence SceneAdvance::GoLater() {
    co_await WaitSeconds(afterSeconds);
    Go();
}

void SceneAdvance::Go() {
    // A press does not cancel the wait in GoLater, so a second call can still arrive.
    if (gone_) return;
    gone_ = true;
    if (throughLoadingScreen)
        LoadingManager::LoadThroughLoadingScreen(Context().engine, target);
    else
        Context().engine.LoadScene(target);
}

}  // namespace nc
