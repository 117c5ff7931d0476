// The player's control gate in one call: every writer sets both halves or clears both.
#pragma once

#include "game/player/FirstPersonController.h"

namespace nc {

inline void SetPlayerControl(bool on) {
    FirstPersonController::canMove = on;
    FirstPersonController::canLook = on;
}

}  // namespace nc
