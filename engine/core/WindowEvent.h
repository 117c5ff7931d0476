// What the window tells the engine: size, focus, close and the full-screen toggle. The platform
// reports these through the input devices, the renderer and the frame loop act on them.
#pragma once

namespace nc {

struct WindowEvent {
    enum class Kind {
        Resized,
        FocusGained,
        FocusLost,
        CloseRequested,
        ToggleFullscreen
    } kind = Kind::Resized;
    int width = 0, height = 0;
};

}  // namespace nc
