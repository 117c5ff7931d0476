// The renderer module: frame structure, screen targets, effects, overlay, present, screenshots, figures.
#include "engine/render/Renderer.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Lightmaps.h"
#include "engine/render/Painter2D.h"
#include "engine/render/PostStack.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/ScreenLayer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace nc {

namespace {

// Runs a frame from timing to figures. DrawScene measures the last interval, refits the targets
// and draws the cameras, with the post stack composing the last screen camera into the final
// target; DrawInterface paints over that, and Present shows it and adds up the counters. The three
// must run in that order, because they share the final target and the counter snapshot DrawScene
// takes. Resizes and quality changes come in through EnsureTargets, which drops targets that no
// longer fit. SceneActivated draws a new scene twice at its load, so that uploads and shader
// compiles happen there.
std::string Megabytes(std::size_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}
}  // namespace

std::string RenderStats::Format() const {
    char text[640];
    // snprintf cuts the text at the buffer's size, so a very long device name would cost the last
    // lines and not overrun the buffer.
    std::snprintf(text, sizeof text,
                  "render: %s, %d frames\n"
                  "render: frame time median %.2f ms, 99th percentile %.2f ms\n"
                  "render: slowest frame after each scene's first %.2f ms (frame %d); slowest scene start %.2f ms\n"
                  "render: draw calls per frame %.1f (max %lld), triangles per frame %.0f (max %lld)\n"
                  "render: texture memory %s (peak %s)\n",
                  api.c_str(), frames, frameTimeMedianMs, frameTimeP99Ms, slowestFrameMs, slowestFrame, slowestStartMs,
                  drawCallsMean,
                  static_cast<long long>(drawCallsMax), trianglesMean, static_cast<long long>(trianglesMax),
                  Megabytes(textureBytes).c_str(), Megabytes(textureBytesPeak).c_str());
    return text;
}

Renderer::Renderer(QualitySettings& quality) : quality_(quality) {}

Renderer::~Renderer() {
    // The reverse of the order in Init: the painter, post stack, scene renderer and shader cache
    // hold references to the device and must go while it exists (the scene renderer hands its
    // targets back in its destructor), and the device goes before its window.
    painter_.reset();
    post_.reset();
    sceneRenderer_.reset();
    shaders_.reset();
    device_.reset();
    window_.reset();
}

void Renderer::SetInvertCulling(bool invert) {
    sceneRenderer_->SetInvertCulling(invert);
}
bool Renderer::InvertCulling() const {
    return sceneRenderer_->InvertCulling();
}

std::unique_ptr<Renderer> Renderer::Create(const RenderConfig& config, QualitySettings& quality,
                                           std::string& error) {
    // The constructor is private, so std::make_unique cannot reach it. When Init fails halfway,
    // the destructor takes down whatever parts were already made.
    std::unique_ptr<Renderer> renderer(new Renderer(quality));
    if (!renderer->Init(config, error)) return nullptr;
    return renderer;
}

void Renderer::Attach(Engine& engine) {
    engine.Context().Provide<Renderer>(this);
    // The active scene is asked for when the stage runs, not when it is scheduled, so a change of
    // scene is followed. The callbacks hold this and the engine by address, so both must live as
    // long as the schedule.
    engine.Schedule(Stage::Render, [this, &engine] { DrawScene(engine.ActiveScene()); });
    engine.Schedule(Stage::Interface, [this, &engine] { DrawInterface(engine.ActiveScene()); });
    engine.Schedule(Stage::Present, [this] { Present(); });
}

bool Renderer::Init(const RenderConfig& config, std::string& error) {
    window_ = CreateSdlWindow(config, error);
    if (!window_) return false;
    const GraphicsApi api = config.gles ? GraphicsApi::OpenGles30 : GraphicsApi::OpenGl33;
    device_ = CreateGlDevice(api, error);
    if (!device_) {
        error = std::string("cannot render with ") + GraphicsApiName(api) + ": " + error;
        return false;
    }
    shaders_ = std::make_unique<ShaderCache>(*device_);
    if (!shaders_->CompileAll(error)) return false;
    sceneRenderer_ = std::make_unique<SceneRenderer>(*device_, *shaders_, quality_);
    post_ = std::make_unique<PostStack>(*device_, *shaders_);
    painter_ = std::make_unique<Painter2D>(*device_, *shaders_);
    EnsureTargets();
    // EnsureTargets returns nothing, so an empty final target is how its failure shows here.
    if (!finalTarget_) {
        error = "cannot make the screen target (" + std::to_string(screenWidth_) + "x" +
                std::to_string(screenHeight_) + ") on " + device_->Description();
        return false;
    }
    Log::Info(std::string("render: ") + GraphicsApiName(api) + " on " + device_->Description());
    return true;
}

GraphicsApi Renderer::Api() const {
    return device_->Api();
}
std::string Renderer::DeviceDescription() const {
    return device_->Description();
}
Painter2D& Renderer::Painter() {
    return *painter_;
}

void Renderer::SceneTargetSize(int& width, int& height) const {
    width = sceneWidth_;
    height = sceneHeight_;
}

void Renderer::EnsureTargets() {
    int w = 0, h = 0;
    window_->DrawableSize(w, h);
    // A window can report a size of zero, for example while minimised; one pixel keeps the target
    // sizes valid.
    w = std::max(w, 1);
    h = std::max(h, 1);
    // The quick way out for an ordinary frame: same window size, same settings version, and a
    // final target that still belongs to the device.
    if (w == screenWidth_ && h == screenHeight_ && targetsVersion_ == quality_.TargetsVersion() &&
        device_->Owns(finalTarget_))
        return;
    // Noted before the closer comparison below, so that a new version with equal values is
    // compared once and the next frame leaves by the quick check again.
    targetsVersion_ = quality_.TargetsVersion();
    // A preset applied again (each level applies the stored choice at its start) keeps what it has.
    const QualityPreset& q = quality_.Current();
    // A 1920 pixel wide window at render scale 0.75 gives a scene 1440 wide. A tiny scale could
    // round to 0, hence the lower bound of 1.
    const int sceneWidth = std::max(1, static_cast<int>(std::lround(w * q.renderScale)));
    const int sceneHeight = std::max(1, static_cast<int>(std::lround(h * q.renderScale)));
    if (w == screenWidth_ && h == screenHeight_ && sceneWidth == sceneWidth_ && sceneHeight == sceneHeight_ &&
        q.msaa == msaa_ && q.shadowMapSize == shadowMapSize_ && q.effectDetail == effectDetail_ &&
        device_->Owns(finalTarget_))
        return;
    screenWidth_ = w;
    screenHeight_ = h;
    sceneWidth_ = sceneWidth;
    sceneHeight_ = sceneHeight;
    msaa_ = q.msaa;
    shadowMapSize_ = q.shadowMapSize;
    effectDetail_ = q.effectDetail;
    // Just the final target is made again below. The other three stay empty until
    // EnsureSceneTarget or DrawCameras needs them.
    for (GpuTarget* t : {&sceneTarget_, &resolveTarget_, &scratchTarget_, &finalTarget_}) {
        device_->ReleaseLater(*t);
        *t = {};
    }
    sceneRenderer_->ReleaseTargets();
    post_->ReleaseTargets();
    device_->BeginFrame();  // free the old targets before the new ones take their memory

    TargetDesc final;
    final.width = w;
    final.height = h;
    final.depth = DepthFormat::None;
    finalTarget_ = device_->CreateTarget(final);
    // The new target holds no finished picture yet, so ReadScreen refuses until the next Present.
    haveImage_ = false;
}

bool Renderer::EnsureSceneTarget() {
    if (device_->Owns(sceneTarget_)) return true;
    TargetDesc scene;
    scene.width = sceneWidth_;
    scene.height = sceneHeight_;
    scene.colorFormat = device_->SupportsHdrTargets() ? PixelFormat::Rgba16F : PixelFormat::Rgba8;
    // A preset value of 0 becomes 1 sample, and 8 on a device that allows 4 for this format
    // becomes 4.
    scene.samples = std::clamp(quality_.Current().msaa, 1, device_->MaxSamples(scene.colorFormat));
    sceneTarget_ = device_->CreateTarget(scene);
    // The device may still refuse a multisampled target within its stated limit, so one more try
    // is made with a single sample before giving up.
    if (!sceneTarget_ && scene.samples > 1) {
        Log::Warning("render: " + std::to_string(scene.samples) +
                     "x multisampling is not available; drawing without");
        scene.samples = 1;
        sceneTarget_ = device_->CreateTarget(scene);
    }
    if (!sceneTarget_) {
        Log::Error("render: cannot make the scene target (" + std::to_string(sceneWidth_) + "x" +
                   std::to_string(sceneHeight_) + ") on " + device_->Description());
        return false;
    }
    // Records the count that was really made, not the one the preset asked for; SceneColor goes by
    // it to decide whether a resolve is needed.
    samples_ = scene.samples;
    // The copy keeps the scene target's size and colour format, so the resolve is one to one; it
    // has no depth because the effects are given just its colour.
    TargetDesc single = scene;
    single.samples = 1;
    single.depth = DepthFormat::None;
    if (samples_ > 1) resolveTarget_ = device_->CreateTarget(single);
    return true;
}

GpuTexture Renderer::SceneColor() {
    // Each call resolves afresh when multisampled, so call it after the camera's drawing is done;
    // a texture taken earlier would lack what later cameras add.
    if (samples_ <= 1) return device_->TargetTexture(sceneTarget_);
    device_->Resolve(sceneTarget_, resolveTarget_, sceneWidth_, sceneHeight_);
    return device_->TargetTexture(resolveTarget_);
}

void Renderer::DrawCamera(Camera& camera, Scene& scene) {
    if (camera.targetTexture) {
        RenderTexture& rt = *camera.targetTexture;
        const GpuTarget target = rt.Target(*device_);
        if (target) sceneRenderer_->Render(camera, scene, target, rt.Width(), rt.Height());
    } else {
        sceneRenderer_->Render(camera, scene, sceneTarget_, sceneWidth_, sceneHeight_);
    }
}

void Renderer::RenderCamera(Camera& camera) {
    // Goes straight to the drawing, without the sorting, clearing, effects and composing that
    // DrawCameras puts around it.
    DrawCamera(camera, camera.GetScene());
}

void Renderer::RenderFrame(Scene* scene) {
    DrawScene(scene);
    DrawInterface(scene);
    Present();
}

void Renderer::SceneActivated(Scene& scene) {
    // With a frame already timed, two intervals belong to the start: the one now running, which
    // holds the load, and the next, which holds the scene's first drawing. Without one, the load
    // is not inside any measured interval, so one is enough.
    startingFrames_ = haveLastFrame_ ? 2 : 1;
    // The bake is applied before Prepare, which uploads the lightmap textures and picks shader
    // variants by each renderer's lightmap index.
    ApplyLightmaps(scene, scene.Context().contentRoot);
    sceneRenderer_->Prepare(scene);
    for (Camera* c : scene.Active<Camera>())
        if (!c->targetTexture) {
            // Whether a camera composes the final image depends on which others are enabled then.
            const EffectSettings effects = EffectSettings::Gather(c->Owner(), scene);
            // The flag says whether the pass composes the final image, as in the two Apply calls
            // of DrawCameras; both kinds are prepared when the camera has effects.
            post_->Prepare(effects, true);
            if (effects.Any()) post_->Prepare(effects, false);
        }
    WarmUp(scene);
}

void Renderer::WarmUp(Scene& scene) {
    EnsureTargets();
    // Shadows switch a shader feature on or off, so a scene needs both variants: a frame whose
    // view holds no casting light draws with the second.
    for (WarmPass pass : {WarmPass::WithShadows, WarmPass::WithoutShadows}) {
        sceneRenderer_->SetWarmPass(pass);
        DrawCameras(scene);
    }
    // Must be put back to Off, because a warm pass skips frustum culling and draws into a corner
    // of at most 16 by 16 pixels.
    sceneRenderer_->SetWarmPass(WarmPass::Off);
}

void Renderer::DrawScene(Scene* scene) {
    const auto start = std::chrono::steady_clock::now();
    if (haveLastFrame_) {
        // From the start of the frame just presented to this one's: that frame's drawing and this
        // one's update.
        const double ms = std::chrono::duration<double, std::milli>(start - lastFrameStart_).count();
        frameMs_.Add(ms);
        // Intervals of a scene's start go to their own maximum, so that a load does not hide the
        // slowest frame of ordinary play.
        if (startingFrames_ > 0) {
            --startingFrames_;
            slowestStartMs_ = std::max(slowestStartMs_, ms);
        } else if (ms > slowestMs_) {
            slowestMs_ = ms;
            // Present has already counted the frame this interval measures, so frames_ is its
            // number from 1: the second DrawScene times frame 1 while frames_ is 1.
            slowestFrame_ = frames_;
        }
    }
    lastFrameStart_ = start;
    haveLastFrame_ = true;

    device_->BeginFrame();
    device_->SetTextureAnisotropy(quality_.Current().anisotropicFiltering);
    // Present subtracts this snapshot from the device's running counters, so the frame's figures
    // take in the interface as well as the scene.
    countersAtStart_ = device_->Counters();
    EnsureTargets();
    composed_ = false;
    if (scene) DrawCameras(*scene);
    post_->EndFrame();
    // No camera composed the image, either because there is none for the screen or because the
    // scene target could not be made. Clearing gives the interface a defined background in place
    // of the previous frame.
    if (!composed_) {
        const Color black = Color::Black();
        device_->SetRasterState(RasterState{});
        device_->BindTarget(finalTarget_, 0, 0, screenWidth_, screenHeight_);
        device_->Clear(&black, false);
    }
}

void Renderer::DrawCameras(Scene& scene) {
    std::vector<Camera*> cameras;
    for (Camera* c : scene.Active<Camera>()) cameras.push_back(c);
    // Stable, so cameras of equal depth keep the scene's order and do not swap places from frame
    // to frame.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    Camera* lastScreen = nullptr;
    for (Camera* c : cameras)
        if (!c->targetTexture) lastScreen = c;
    if (!lastScreen) {
        // Nothing draws the scene: its targets wait until a camera does.
        for (GpuTarget* t : {&sceneTarget_, &resolveTarget_, &scratchTarget_}) {
            device_->ReleaseLater(*t);
            *t = {};
        }
    } else {
        // Leaving here keeps composed_ false, and DrawScene then clears the final image to black.
        if (!EnsureSceneTarget()) return;
        // Cameras that only clear depth draw over a defined picture.
        const Color black = Color::Black();
        // GL clears obey the write masks, so the raster state is reset first; a last draw with
        // depth writes off would otherwise leave the old depth in place.
        device_->SetRasterState(RasterState{});
        device_->BindTarget(sceneTarget_, 0, 0, sceneWidth_, sceneHeight_);
        device_->Clear(&black, true);
    }

    const int detail = quality_.Current().effectDetail;
    for (Camera* c : cameras) {
        DrawCamera(*c, scene);
        if (c->targetTexture) continue;
        const EffectSettings effects = EffectSettings::Gather(c->Owner(), scene);
        if (c == lastScreen) {
            post_->Apply(SceneColor(), sceneWidth_, sceneHeight_, effects, finalTarget_, screenWidth_,
                         screenHeight_, true, detail, frames_);
            composed_ = true;
        } else if (effects.Any()) {
            // A camera that others draw over gets its effects now, in place.
            if (!device_->Owns(scratchTarget_)) {
                TargetDesc desc;
                desc.width = sceneWidth_;
                desc.height = sceneHeight_;
                desc.colorFormat = device_->SupportsHdrTargets() ? PixelFormat::Rgba16F : PixelFormat::Rgba8;
                desc.depth = DepthFormat::None;
                scratchTarget_ = device_->CreateTarget(desc);
            }
            post_->Apply(SceneColor(), sceneWidth_, sceneHeight_, effects, scratchTarget_, sceneWidth_,
                         sceneHeight_, false, detail, frames_);
            post_->Copy(device_->TargetTexture(scratchTarget_), sceneTarget_, sceneWidth_, sceneHeight_);
        }
    }
}

void Renderer::DrawInterface(Scene* scene) {
    painter_->Begin(finalTarget_, screenWidth_, screenHeight_);
    // The order here is the stacking order: debug lines lowest, then the scene's layers, then the
    // overlay drawer.
    lines_.Draw(*painter_);
    if (scene)
        for (ScreenLayerListener* layer : scene->Active<ScreenLayerListener>())
            layer->OnPaintScreen(*painter_);
    if (overlay_) overlay_();
    painter_->End();
}

void Renderer::PaintOnTop(const std::function<void(Painter2D&)>& paint) {
    painter_->Begin(finalTarget_, screenWidth_, screenHeight_);
    paint(*painter_);
    painter_->End();
}

void Renderer::WarmUpPictures(const std::vector<std::shared_ptr<Texture>>& pictures) {
    if (pictures.empty()) return;
    EnsureTargets();
    painter_->Begin(finalTarget_, screenWidth_, screenHeight_);
    for (const std::shared_ptr<Texture>& picture : pictures)
        painter_->DrawQuad(0.0f, 0.0f, 1.0f, 1.0f, picture, Color{1.0f, 1.0f, 1.0f, 0.0f});
    painter_->End();
}

void Renderer::Present() {
    if (!window_->Offscreen())
        device_->Present(finalTarget_, screenWidth_, screenHeight_, screenWidth_, screenHeight_);
    window_->Swap();
    haveImage_ = true;

    // Read after the image is handed on, and compared with DrawScene's snapshot; running totals of
    // 1500 now and 1200 then mean 300 draws in this frame.
    const DeviceCounters& after = device_->Counters();
    lastDraws_ = after.drawCalls - countersAtStart_.drawCalls;
    lastTris_ = after.triangles - countersAtStart_.triangles;
    ++frames_;
    drawSum_ += lastDraws_;
    triSum_ += lastTris_;
    drawMax_ = std::max(drawMax_, lastDraws_);
    triMax_ = std::max(triMax_, lastTris_);
    texturePeak_ = std::max(texturePeak_, device_->TextureBytes());
}

void Renderer::HandleWindowEvent(const WindowEvent& event) {
    if (event.kind == WindowEvent::Kind::ToggleFullscreen) SetFullscreen(!Fullscreen());
}

bool Renderer::SetFullscreen(bool on) {
    if (window_->Offscreen()) return false;
    std::string error;
    if (!window_->SetFullscreen(on, error)) {
        Log::Warning("render: " + error);
        return false;
    }
    return true;
}

bool Renderer::Fullscreen() const {
    return window_->Fullscreen();
}

bool Renderer::ReadScreen(Image& out) {
    // False until a Present has followed the last change of targets.
    if (!haveImage_) return false;
    out.width = screenWidth_;
    out.height = screenHeight_;
    out.channels = 4;
    if (!device_->ReadPixels(finalTarget_, screenWidth_, screenHeight_, out.pixels)) return false;
    // GL returns the bottom row first, while the image is handed out top row first.
    out.FlipRows();
    return true;
}

bool Renderer::SaveScreenshot(const std::string& file, std::string& error) {
    Image image;
    if (!ReadScreen(image)) {
        error = "no frame has been drawn yet";
        return false;
    }
    return WritePng(file, image, error);
}

RenderStats Renderer::Stats() const {
    RenderStats s;
    s.api = std::string(GraphicsApiName(device_->Api())) + " on " + device_->Description();
    s.frames = frames_;
    s.frameTimeMedianMs = frameMs_.Quantile(0.5);
    s.frameTimeP99Ms = frameMs_.Quantile(0.99);
    s.slowestFrameMs = slowestMs_;
    s.slowestFrame = slowestFrame_;
    s.slowestStartMs = slowestStartMs_;
    // Right after a reset there are no frames to divide by, and the means keep their default of 0.
    if (frames_ > 0) {
        s.drawCallsMean = static_cast<double>(drawSum_) / frames_;
        s.trianglesMean = static_cast<double>(triSum_) / frames_;
    }
    s.drawCallsMax = drawMax_;
    s.trianglesMax = triMax_;
    s.lastDrawCalls = lastDraws_;
    s.lastTriangles = lastTris_;
    s.textureBytes = device_->TextureBytes();
    s.textureBytesPeak = texturePeak_;
    return s;
}

void Renderer::ResetStats() {
    frameMs_.Clear();
    // Forgetting the last start keeps the time between the reset and the next frame out of the
    // figures; the first interval measured after that counts as a start.
    haveLastFrame_ = false;
    slowestMs_ = 0.0;
    slowestFrame_ = 0;
    slowestStartMs_ = 0.0;
    startingFrames_ = 1;
    frames_ = 0;
    drawSum_ = drawMax_ = triSum_ = triMax_ = 0;
    // The peak begins again from what is held now, since those textures remain in memory across
    // the reset.
    texturePeak_ = device_->TextureBytes();
}

void Renderer::Finish() {
    device_->Finish();
}

}  // namespace nc
