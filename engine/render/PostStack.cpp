// The image-effect passes: bloom chain and the single composite pass with every enabled effect.
#include "engine/render/PostStack.h"

#include "engine/core/Scene.h"
#include "engine/render/ImageEffects.h"
#include "engine/render/PostProcessing.h"

#include <algorithm>

namespace nc {

// Copies the settings out of the components, so a later change to a component shows only after the
// next Gather. Whatever is missing or disabled keeps its default, and the brightness defaults are
// neutral: 0, 0 and 1 become three factors of 1 in Apply.
EffectSettings EffectSettings::Gather(const SceneObject& cameraObject, Scene& scene) {
    EffectSettings e;
    if (auto* b = cameraObject.GetComponent<BrightnessContrastGamma>(); b && b->IsActiveAndEnabled()) {
        e.brightnessOn = true;
        e.brightness = b->brightness;
        e.contrast = b->contrast;
        e.gamma = b->gamma;
    }
    if (auto* t = cameraObject.GetComponent<Technicolor>(); t && t->IsActiveAndEnabled()) {
        e.technicolorOn = true;
        e.technicolor = t->amount;
    }
    if (auto* f = cameraObject.GetComponent<Frost>(); f && f->IsActiveAndEnabled()) {
        e.frostOn = true;
        e.frost = f->scale;
    }
    // One post-processing component is read, the first active one; several are not blended.
    if (PostProcessing* p = scene.Active<PostProcessing>().First()) {
        e.postProcessing = true;
        e.toneMapping = p->toneMapping;
        e.exposure = p->exposure;
        e.bloomIntensity = p->bloomIntensity;
        e.bloomThreshold = p->bloomThreshold;
        e.vignette = p->vignette;
        e.vignetteSmoothness = p->vignetteSmoothness;
        // Grain without a texture counts as zero, so Features leaves its bit out and Apply does
        // not reach for a null grainTexture.
        e.grain = p->grainTexture ? p->grain : 0.0f;
        e.grainTexture = p->grainTexture;
    }
    return e;
}

// The bits choose the composite shader variant. An effect at zero strength sets no bit: with
// bloomIntensity 0, Apply skips the bloom chain altogether and EndFrame can release it.
unsigned EffectSettings::Features() const {
    unsigned f = 0;
    if (postProcessing) {
        if (toneMapping) f |= kFeatureToneMap;
        if (bloomIntensity > 0.0f) f |= kFeatureBloom;
        if (vignette > 0.0f) f |= kFeatureVignette;
        if (grain > 0.0f) f |= kFeatureGrain;
    }
    if (brightnessOn) f |= kFeatureBrightness;
    if (technicolorOn) f |= kFeatureTechnicolor;
    if (frostOn) f |= kFeatureFrost;
    return f;
}

PostStack::~PostStack() {
    ReleaseTargets();
}

// Clearing the list also makes the next Bloom find the wrong level count and build the chain
// again.
void PostStack::ReleaseTargets() {
    for (Level& l : bloom_) device_.ReleaseLater(l.target);
    bloom_.clear();
}

// Call once a frame, after the last Apply: Bloom sets the flag and this clears it, so a second
// call with no Bloom between would drop a chain that is still wanted.
void PostStack::EndFrame() {
    if (!bloomUsed_) ReleaseTargets();
    bloomUsed_ = false;
}

// Draws with whatever program, textures and uniforms the caller has already set; only raster state
// and target are set here. Depth is neither tested nor written, so nothing already in the target
// can hide the pass.
void PostStack::Pass(GpuTarget dest, int width, int height, BlendMode blend) {
    RasterState state;
    state.depthTest = false;
    state.depthWrite = false;
    state.cull = CullMode::None;
    state.blend = blend;
    device_.SetRasterState(state);
    device_.BindTarget(dest, 0, 0, width, height);
    device_.DrawFullscreen();
}

// Without the shader, nothing is drawn and dest keeps its contents.
void PostStack::Copy(GpuTexture source, GpuTarget dest, int width, int height) {
    ShaderProgram* copy = shaders_.Get("copy", 0);
    if (!copy) return;
    device_.UseProgram(copy->gpu);
    device_.BindTexture(0, source);
    device_.SetUniform(copy->Location("uSource"), 0);
    Pass(dest, width, height, BlendMode::Opaque);
}

// Filters the source by the threshold into level 0, shrinks that down the chain, then adds each
// level back onto the larger one. The result is level 0's texture, which the chain still owns, or
// an empty texture when a shader is unavailable.
GpuTexture PostStack::Bloom(GpuTexture source, int width, int height, float threshold, int detail) {
    // Detail 0: a quarter-size start and three levels; 2: half size and five levels.
    const int divisor = detail == 0 ? 4 : 2;
    const int levels = 3 + detail;
    // Each level halves the one before, rounding down. A 1920x1080 source at detail 0 gives
    // 480x270, 240x135 and 120x67; detail 1 starts at 960x540 with four levels. The floor of 1
    // keeps a tiny source from asking for an empty target.
    int w = std::max(1, width / divisor), h = std::max(1, height / divisor);
    // The level count is tested first, so an empty chain is never indexed. Checking the size of
    // level 0 is enough, since the others follow from it.
    const bool rebuild = bloom_.size() != static_cast<std::size_t>(levels) || bloom_[0].width != w ||
                         bloom_[0].height != h || !device_.Owns(bloom_[0].target);
    // Set before the shaders are looked up, so a missing one does not make EndFrame discard the
    // chain.
    bloomUsed_ = true;
    if (rebuild) {
        ReleaseTargets();
        for (int i = 0; i < levels; ++i) {
            TargetDesc desc;
            desc.width = w;
            desc.height = h;
            // Rgba8 stores only 0 to 1, so without HDR targets brighter values are clipped in the
            // chain.
            desc.colorFormat = device_.SupportsHdrTargets() ? PixelFormat::Rgba16F : PixelFormat::Rgba8;
            desc.depth = DepthFormat::None;
            bloom_.push_back({device_.CreateTarget(desc), w, h});
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
        }
    }
    ShaderProgram* prefilter = shaders_.Get("bloomPrefilter", 0);
    ShaderProgram* down = shaders_.Get("bloomDown", 0);
    ShaderProgram* up = shaders_.Get("bloomUp", 0);
    if (!prefilter || !down || !up) return {};
    device_.UseProgram(prefilter->gpu);
    device_.BindTexture(0, source);
    device_.SetUniform(prefilter->Location("uSource"), 0);
    // The texel size is that of the texture being read, not of the target, so each pass below sets
    // it anew.
    device_.SetUniform(prefilter->Location("uTexel"), Vec2{1.0f / width, 1.0f / height});
    device_.SetUniform(prefilter->Location("uThreshold"), threshold);
    Pass(bloom_[0].target, bloom_[0].width, bloom_[0].height, BlendMode::Opaque);
    device_.UseProgram(down->gpu);
    device_.SetUniform(down->Location("uSource"), 0);
    for (std::size_t i = 1; i < bloom_.size(); ++i) {
        device_.BindTexture(0, device_.TargetTexture(bloom_[i - 1].target));
        device_.SetUniform(down->Location("uTexel"),
                           Vec2{1.0f / bloom_[i - 1].width, 1.0f / bloom_[i - 1].height});
        Pass(bloom_[i].target, bloom_[i].width, bloom_[i].height, BlendMode::Opaque);
    }
    device_.UseProgram(up->gpu);
    device_.SetUniform(up->Location("uSource"), 0);
    // Runs from the smallest level up: with three levels, 2 is added to 1, then 1 to 0. The blend
    // must be additive because each target still holds its own picture from the way down, and an
    // opaque pass would wipe it out.
    for (std::size_t i = bloom_.size() - 1; i > 0; --i) {
        device_.BindTexture(0, device_.TargetTexture(bloom_[i].target));
        device_.SetUniform(up->Location("uTexel"), Vec2{1.0f / bloom_[i].width, 1.0f / bloom_[i].height});
        Pass(bloom_[i - 1].target, bloom_[i - 1].width, bloom_[i - 1].height, BlendMode::Additive);
    }
    return device_.TargetTexture(bloom_[0].target);
}

namespace {
// Shared by Prepare and Apply, so both ask the cache for the same variant.
unsigned CompositeFeatures(const EffectSettings& e, bool final) {
    return e.Features() | (final ? kFeatureFinal : 0u);
}
}  // namespace

// The bloom shaders and targets are not made here; they come with the first Apply that needs them.
void PostStack::Prepare(const EffectSettings& e, bool final) {
    shaders_.Get("composite", CompositeFeatures(e, final));
    if (e.grainTexture) e.grainTexture->Gpu(device_);
}

void PostStack::Apply(GpuTexture source, int sourceWidth, int sourceHeight, const EffectSettings& e,
                      GpuTarget dest, int width, int height, bool final, int detail, std::int64_t frame) {
    unsigned features = CompositeFeatures(e, final);
    GpuTexture bloom;
    if (features & kFeatureBloom) {
        // Bloom runs before the composite is set up because it changes the program, the target and
        // texture unit 0. If it returns nothing, the bit is dropped and a variant without bloom
        // draws the image.
        bloom = Bloom(source, sourceWidth, sourceHeight, e.bloomThreshold, detail);
        if (!bloom) features &= ~kFeatureBloom;
    }
    ShaderProgram* p = shaders_.Get("composite", features);
    if (!p) return;
    device_.UseProgram(p->gpu);
    device_.BindTexture(0, source);
    device_.SetUniform(p->Location("uSource"), 0);
    device_.BindTexture(1, bloom);
    device_.SetUniform(p->Location("uBloom"), 1);
    device_.SetUniform(p->Location("uResolution"),
                       Vec2{static_cast<float>(width), static_cast<float>(height)});
    device_.SetUniform(p->Location("uExposure"), e.exposure);
    device_.SetUniform(p->Location("uBloomIntensity"), e.bloomIntensity);
    device_.SetUniform(p->Location("uVignette"), Vec4{e.vignette, e.vignetteSmoothness, 0, 0});
    if (features & kFeatureGrain) {
        device_.BindTexture(2, e.grainTexture->Gpu(device_));
        device_.SetUniform(p->Location("uGrain"), 2);
        // A new offset each frame keeps the grain alive; the hash spreads successive frames apart.
        const auto h = static_cast<std::uint32_t>(frame) * 2654435761u;
        // The low and high 16 bits give two offsets from 0 up to, but not including, 1. Frame 1
        // gives about 0.475 and 0.618; frame 0 gives 0 and 0.
        const Vec2 offset{static_cast<float>(h & 0xffff) / 65536.0f, static_cast<float>(h >> 16) / 65536.0f};
        // The last two numbers are how often the noise repeats across the output, which keeps one
        // noise texel to one pixel: a 256-wide texture on a 1920-wide image repeats 7.5 times.
        device_.SetUniform(p->Location("uGrainParams"),
                           Vec4{offset.x, offset.y, static_cast<float>(width) / e.grainTexture->Width(),
                                static_cast<float>(height) / e.grainTexture->Height()});
        device_.SetUniform(p->Location("uGrainIntensity"), e.grain);
    }
    // Brightness and contrast are percentages around zero: 20 gives a factor of 1.2 and -100 gives
    // 0. Gamma is passed inverted, so 2 becomes 0.5, and its floor of 0.01 prevents division by
    // zero.
    device_.SetUniform(p->Location("uBcg"),
                       Vec4{(100.0f + e.brightness) / 100.0f, (100.0f + e.contrast) / 100.0f,
                            1.0f / std::max(e.gamma, 0.01f), 0});
    device_.SetUniform(p->Location("uTechnicolor"), e.technicolor);
    device_.SetUniform(p->Location("uFrost"), e.frost);
    // Counted in frames, not read from a clock, so a run with the same input draws the same pictures.
    device_.SetUniform(p->Location("uFrostPhase"), static_cast<float>(frame % 36000) / 60.0f);
    Pass(dest, width, height, BlendMode::Opaque);
}

}  // namespace nc
