// The program's frame loop, as the platform runs it.
#pragma once

#include <functional>

namespace nc {

// Calls FRAME until it returns false. On the desktop a plain loop that then returns. In a browser
// each call is one of the page's animation frames, so its main thread never blocks; this does not
// return there (what follows the loop in the caller never runs, and the caller's locals stay alive
// for the page's lifetime), and after the last frame the page keeps its last picture.
void RunFrameLoop(std::function<bool()> frame);

}  // namespace nc
