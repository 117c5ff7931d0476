// The holds on the player's control, and what they leave of the gate and the cursor.
#include "game/player/PlayerControl.h"

#include "engine/core/Context.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"
#include "game/player/FirstPersonController.h"

namespace nc {

std::uint32_t PlayerControl::holds_ = 0;
bool PlayerControl::relockCursor_ = false;
// The holds are process-wide like the game's statics: watchable as a bit set of ControlHold, and
// back to none whenever the statics are reset to a fresh run's.
const bool PlayerControl::registered_ = Registry::AddStatic(
    {"PlayerControl.holds", [] { return Json(PlayerControl::holds_); }, nullptr, [] { PlayerControl::ReleaseAll(); }});

namespace {

constexpr std::uint32_t Bit(ControlHold hold) {
    return 1u << static_cast<unsigned>(hold);
}

// The tutorial and the first-time hint leave the interface up; the first-time hint, the death
// screen, the pause menu and an ad have buttons the pointer must reach.
constexpr std::uint32_t kHidesInterface =
    Bit(ControlHold::Cutscene) | Bit(ControlHold::Call) | Bit(ControlHold::Door) | Bit(ControlHold::Death) |
    Bit(ControlHold::DeathScreen) | Bit(ControlHold::Pause) | Bit(ControlHold::Ad);
constexpr std::uint32_t kNeedsPointer = Bit(ControlHold::FirstHint) | Bit(ControlHold::DeathScreen) |
                                        Bit(ControlHold::Pause) | Bit(ControlHold::Ad);

}  // namespace

void PlayerControl::Hold(EngineContext& context, ControlHold hold) {
    if (Held(hold)) return;
    const bool pointerWanted = NeedPointer();
    holds_ |= Bit(hold);
    Apply();
    Input* input = context.Find<Input>();
    if (!input || pointerWanted || !NeedPointer()) return;
    relockCursor_ = input->CursorLocked();
    input->SetCursorLocked(false);
}

void PlayerControl::Release(EngineContext& context, ControlHold hold) {
    if (!Held(hold)) return;
    const bool pointerWanted = NeedPointer();
    holds_ &= ~Bit(hold);
    Apply();
    // The pointer goes back to the view only once every hold that wanted it has gone, and only if
    // the view had it: a notebook open under the pause menu keeps its pointer.
    if (Input* input = context.Find<Input>(); input && pointerWanted && !NeedPointer() && relockCursor_)
        input->SetCursorLocked(true);
}

bool PlayerControl::Held(ControlHold hold) {
    return (holds_ & Bit(hold)) != 0;
}

bool PlayerControl::Free() {
    return holds_ == 0;
}

bool PlayerControl::HeldOnlyBy(ControlHold hold) {
    return holds_ == Bit(hold);
}

bool PlayerControl::InterfaceHidden() {
    return (holds_ & kHidesInterface) != 0;
}

bool PlayerControl::NeedPointer() {
    return (holds_ & kNeedsPointer) != 0;
}

void PlayerControl::ReleaseAll() {
    holds_ = 0;
    relockCursor_ = false;
    Apply();
}

void PlayerControl::Apply() {
    FirstPersonController::canMove = FirstPersonController::canLook = Free();
}

}  // namespace nc
