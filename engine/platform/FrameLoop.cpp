// The frame loop: a plain loop on the desktop, the browser's animation frames under Emscripten.
#include "engine/platform/FrameLoop.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <utility>

namespace nc {

#ifdef __EMSCRIPTEN__

namespace {

void BrowserFrame(void* frame) {
    if (!(*static_cast<std::function<bool()>*>(frame))()) emscripten_cancel_main_loop();
}

}  // namespace

void RunFrameLoop(std::function<bool()> frame) {
    // Rate 0: the browser's requestAnimationFrame paces the frames. Simulating an infinite loop
    // leaves the caller's stack (and this function's argument) in place for the callbacks.
    emscripten_set_main_loop_arg(BrowserFrame, &frame, 0, true);
}

#else

void RunFrameLoop(std::function<bool()> frame) {
    while (frame()) {
    }
}

#endif

}  // namespace nc
