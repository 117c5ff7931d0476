// The SDL input device: keyboard, mouse, touch, game controllers and window events.
#pragma once

#include "engine/input/InputModule.h"

#include <memory>

namespace nc {

// Only for a process with an SDL window: the window module initialises SDL video (and with it
// events) first. The device opens controllers itself.
std::unique_ptr<InputDevice> CreateSdlInput();

}  // namespace nc
