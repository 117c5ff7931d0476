// The window and GL context through SDL2: desktop window, or the offscreen driver (EGL) without a display.
#include "engine/platform/Window.h"

#include "engine/core/Log.h"

#include <SDL2/SDL.h>

#include <cstring>

namespace nc {

namespace {

// Brings up SDL video, a window and a GL context, and wraps them in one object that takes them
// down again. CreateSdlWindow works in a fixed order: driver choice, video start, GL attributes,
// window, context. When one of these fails, it undoes the ones before it, fills in the error and
// returns null. The finished SdlWindow owns the window, the context and one reference on the video
// subsystem, so whatever uses the context has to be gone before it is destroyed.
class SdlWindow final : public Window {
public:
    SdlWindow(SDL_Window* window, SDL_GLContext context, bool offscreen)
        : window_(window), context_(context), offscreen_(offscreen) {}
    ~SdlWindow() override {
        // The context goes before the window it was made with, and the subsystem last; the quit
        // balances the one SDL_InitSubSystem in CreateSdlWindow.
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void DrawableSize(int& width, int& height) const override {
        SDL_GL_GetDrawableSize(window_, &width, &height);
    }
    bool Offscreen() const override { return offscreen_; }
    // The desktop full screen mode that SetFullscreen asks for contains the SDL_WINDOW_FULLSCREEN
    // bit, so this test sees it.
    bool Fullscreen() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }
    bool SetFullscreen(bool on, std::string& error) override {
        if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            error = std::string("cannot ") + (on ? "enter" : "leave") + " full screen: " + SDL_GetError();
            return false;
        }
        return true;
    }
    void Swap() override {
        if (!offscreen_) SDL_GL_SwapWindow(window_);
    }

private:
    SDL_Window* window_;
    SDL_GLContext context_;
    bool offscreen_;
};

}  // namespace

std::unique_ptr<Window> CreateSdlWindow(const RenderConfig& config, std::string& error) {
    const char* api = config.gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
    if (config.offscreen) {
        const char* running = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
        // SDL counts video starts and keeps the driver of the first one, so a driver already
        // running cannot be changed by the hint below.
        if (running && std::strcmp(running, "offscreen") != 0) {
            error =
                std::string("cannot render offscreen: SDL video already runs on driver '") + running + "'";
            return nullptr;
        }
        // Has to come before SDL_InitSubSystem, which is where the driver is picked.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL video") + (config.offscreen ? " (offscreen driver)" : "") +
                ": " + SDL_GetError();
        return nullptr;
    }
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none";
    // Attributes are global to SDL and are read when the window and context are created, so
    // leftovers are cleared and the new ones set before either exists.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        config.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, config.gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The scene is drawn into the renderer's own targets; the window only receives the final image.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (!config.offscreen) flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    SDL_Window* window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, config.width, config.height, flags);
    if (!window) {
        error = "cannot open a " + std::to_string(config.width) + "x" + std::to_string(config.height) +
                " window (video driver " + driver + "): " + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string("cannot create an ") + api + " context (video driver " + driver +
                "): " + SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // Needs the context to be current, which SDL_GL_CreateContext has just made it. A refusal is
    // only logged, and only if vsync was wanted on a real window.
    if (SDL_GL_SetSwapInterval(config.vsync ? 1 : 0) != 0 && config.vsync && !config.offscreen)
        Log::Warning(std::string("vsync is not available: ") + SDL_GetError());
    return std::make_unique<SdlWindow>(window, context, config.offscreen);
}

}  // namespace nc
