// The game window and its GL context.
#pragma once

#include <memory>
#include <string>

namespace nc {

struct RenderConfig {
    bool offscreen = false;  // real rendering without a display (SDL's offscreen driver)
    bool gles = false;       // OpenGL ES 3.0 instead of OpenGL 3.3 core
    int width = 1280;
    int height = 720;
    bool vsync = true;
    std::string title = "Nightcall";
};

class Window {
public:
    virtual ~Window() = default;
    virtual void DrawableSize(int& width, int& height) const = 0;
    virtual bool Offscreen() const = 0;
    virtual bool Fullscreen() const = 0;
    virtual bool SetFullscreen(bool on, std::string& error) = 0;
    virtual void Swap() = 0;
};

// Opens the window and makes its context current; the error names what failed.
std::unique_ptr<Window> CreateSdlWindow(const RenderConfig& config, std::string& error);

}  // namespace nc
