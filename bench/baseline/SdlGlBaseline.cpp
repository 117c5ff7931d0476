// The bare start-up the game's is measured against: SDL2 opens an OpenGL 3.3 core (or ES 3.0)
// context in a window or offscreen the way the game does, clears once, shows or reads the picture
// back, and exits. Its GL calls are looked up through SDL, so it loads no more than SDL and the driver.
#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Options {
    bool offscreen = false;
    bool gles = false;
    int width = 1280;
    int height = 720;
};

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--offscreen") == 0) {
            o.offscreen = true;
        } else if (std::strcmp(argv[i], "--gles") == 0) {
            o.gles = true;
        } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &o.width, &o.height) != 2 || o.width < 1 || o.height < 1)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

int Fail(const char* what) {
    std::fprintf(stderr, "nightcall-bare-gl: %s: %s\n", what, SDL_GetError());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::fprintf(stderr, "usage: nightcall-bare-gl [--offscreen] [--gles] [--size WxH]\n");
        return 2;
    }
    if (o.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail("cannot start SDL video");
    // The same context the game asks for: no depth or stencil in the window, double-buffered.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        o.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, o.gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_Window* window = SDL_CreateWindow("nightcall-bare-gl", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          o.width, o.height, SDL_WINDOW_OPENGL);
    if (!window) return Fail("cannot open a window");
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return Fail("cannot create the GL context");
    SDL_GL_SetSwapInterval(0);

    using ClearColor = void (*)(GLfloat, GLfloat, GLfloat, GLfloat);
    using Clear = void (*)(GLbitfield);
    using ReadPixels = void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
    const auto clearColor = reinterpret_cast<ClearColor>(SDL_GL_GetProcAddress("glClearColor"));
    const auto clear = reinterpret_cast<Clear>(SDL_GL_GetProcAddress("glClear"));
    const auto readPixels = reinterpret_cast<ReadPixels>(SDL_GL_GetProcAddress("glReadPixels"));
    if (!clearColor || !clear || !readPixels) return Fail("the GL driver lacks glClear or glReadPixels");
    clearColor(0.0f, 0.0f, 0.0f, 1.0f);
    clear(GL_COLOR_BUFFER_BIT);
    // Offscreen nothing is shown, so the picture is read back, which waits for the clear.
    if (o.offscreen) {
        std::vector<unsigned char> pixels(static_cast<std::size_t>(o.width) * o.height * 4);
        readPixels(0, 0, o.width, o.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    } else {
        SDL_GL_SwapWindow(window);
    }

    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
