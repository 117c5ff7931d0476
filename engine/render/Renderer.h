// The renderer module: window, GPU device, cameras of the active scene, image effects, the
// interface overlay, screenshots and frame figures.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/FrameTimeHistogram.h"
#include "engine/core/WindowEvent.h"
#include "engine/render/DebugLines.h"
#include "engine/render/GpuDevice.h"
#include "engine/image/Image.h"
#include "engine/platform/Window.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nc {

class Camera;
class Painter2D;
class PostStack;
class QualitySettings;
class Scene;
class SceneRenderer;
class ShaderCache;
class Texture;

struct RenderStats {
    int frames = 0;
    double frameTimeMedianMs = 0.0;  // between the starts of successive frames
    double frameTimeP99Ms = 0.0;
    // Of the frames after each scene's first; a scene's start (the frame that switches to it and
    // its first drawing, a load's work) is counted apart.
    double slowestFrameMs = 0.0;
    int slowestFrame = 0;  // its number, counted from 1
    double slowestStartMs = 0.0;
    double drawCallsMean = 0.0;
    std::int64_t drawCallsMax = 0;
    double trianglesMean = 0.0;
    std::int64_t trianglesMax = 0;
    std::int64_t lastDrawCalls = 0;  // of the latest frame
    std::int64_t lastTriangles = 0;
    std::size_t textureBytes = 0;  // textures and render targets on the GPU now
    std::size_t textureBytesPeak = 0;
    std::string api;
    std::string Format() const;  // the lines --stats prints
};

class Renderer final : public EngineModule {
public:
    // Opens the window (or the offscreen surface) and the GL context; null with the reason when
    // either cannot be made. The quality settings outlive the renderer.
    static std::unique_ptr<Renderer> Create(const RenderConfig& config, QualitySettings& quality,
                                            std::string& error);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the active scene in the render stage, the overlay in the interface stage and shows the
    // image in the present stage; provides itself to the engine's context.
    void Attach(Engine& engine) override;

    // One whole frame of a scene: every enabled camera in depth order (before-render hooks first),
    // image effects, the overlay, then the image goes to the window.
    // Uploads the scene's pictures and meshes and compiles the shader variants it draws with, so
    // that its first frame makes nothing.
    void SceneActivated(Scene& scene) override;
    void RenderFrame(Scene* scene);
    void DrawScene(Scene* scene);
    // The scene's screen layers (ScreenLayer.h), then the overlay drawer.
    void DrawInterface(Scene* scene);
    void Present();
    // Draws one camera now, into its render texture or the screen image (hidden cameras, mirrors).
    void RenderCamera(Camera& camera);

    // The window events the input module collects (Input::TakeWindowEvents): ToggleFullscreen
    // (F11, Alt+Return) switches; a resize is picked up from the window itself at the next frame.
    void HandleWindowEvent(const WindowEvent& event);
    bool SetFullscreen(bool on);
    bool Fullscreen() const;

    // The interface draws itself on top of the effects through the painter.
    void SetOverlayDrawer(std::function<void()> drawer) { overlay_ = std::move(drawer); }
    Painter2D& Painter();
    // Lines of debug views, drawn under the interface.
    DebugLines& Lines() { return lines_; }
    // Paints over the finished image with the interface on it, for what covers everything (an ad
    // on screen); call it in the interface stage, after the interface has drawn.
    void PaintOnTop(const std::function<void(Painter2D&)>& paint);
    // Uploads the pictures and paints each once, unseen, so that the frame that first shows one
    // makes nothing (for a scene's load).
    void WarmUpPictures(const std::vector<std::shared_ptr<Texture>>& pictures);

    int ScreenWidth() const { return screenWidth_; }  // the final image, in pixels
    int ScreenHeight() const { return screenHeight_; }
    void SceneTargetSize(int& width, int& height) const;  // the scene at the quality's render scale
    GraphicsApi Api() const;
    std::string DeviceDescription() const;
    GpuDevice& Device() { return *device_; }

    // The latest finished image with the interface, as a PNG / as pixels (top row first).
    bool SaveScreenshot(const std::string& file, std::string& error);
    bool ReadScreen(Image& out);

    RenderStats Stats() const;
    void ResetStats();
    void Finish();  // waits for the GPU (benchmarks)

    // Swaps front and back faces for everything drawn while set (a reflection mirrors the winding).
    void SetInvertCulling(bool invert);
    bool InvertCulling() const;

private:
    explicit Renderer(QualitySettings& quality);
    bool Init(const RenderConfig& config, std::string& error);
    // The window-sized image, and the size of the scene's, after a resize or a change of quality
    // (which lets every other target go, to be made again when next needed).
    void EnsureTargets();
    bool EnsureSceneTarget();  // made when a camera first draws to the screen
    // Draws the scene once as its frames can (every renderer and light wherever the view, with and
    // without shadows, then each camera's effects), so that the shader variants, targets and
    // textures it needs, and the driver's own state for each draw, are made during its load and not
    // at the frame that first shows them.
    void WarmUp(Scene& scene);
    // Every enabled camera in depth order, with its effects; the last one to the screen composes
    // the final image.
    void DrawCameras(Scene& scene);
    void DrawCamera(Camera& camera, Scene& scene);
    GpuTexture SceneColor();  // the scene target as a texture (resolved first when multisampled)

    QualitySettings& quality_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<GpuDevice> device_;
    std::unique_ptr<ShaderCache> shaders_;
    std::unique_ptr<SceneRenderer> sceneRenderer_;
    std::unique_ptr<PostStack> post_;
    std::unique_ptr<Painter2D> painter_;
    DebugLines lines_;
    std::function<void()> overlay_;

    GpuTarget sceneTarget_;    // multisampled when the preset asks
    GpuTarget resolveTarget_;  // single-sampled copy when the scene target is multisampled
    GpuTarget scratchTarget_;  // effects of a camera that others draw over
    GpuTarget finalTarget_;    // window-sized, sRGB-encoded, with the interface
    int screenWidth_ = 0, screenHeight_ = 0;
    int sceneWidth_ = 0, sceneHeight_ = 0;
    int samples_ = 1;                                     // of the scene target
    int msaa_ = 0, shadowMapSize_ = 0, effectDetail_ = 0;  // of the preset the targets are for
    std::uint64_t targetsVersion_ = 0;
    bool haveImage_ = false;
    bool composed_ = false;  // a camera of this frame made the final image

    FrameTimeHistogram frameMs_;
    std::chrono::steady_clock::time_point lastFrameStart_;
    bool haveLastFrame_ = false;
    int frames_ = 0;
    double slowestMs_ = 0.0;
    int slowestFrame_ = 0;
    double slowestStartMs_ = 0.0;
    int startingFrames_ = 1;  // intervals still part of a scene's start
    DeviceCounters countersAtStart_{};  // of the frame being drawn
    std::int64_t drawSum_ = 0, drawMax_ = 0, triSum_ = 0, triMax_ = 0, lastDraws_ = 0, lastTris_ = 0;
    std::size_t texturePeak_ = 0;
};

}  // namespace nc
