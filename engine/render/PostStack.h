// Full-screen passes: the image effects of a camera and the post-processing volume, composed in one pass
// after a bloom chain.
#pragma once

#include "engine/render/GpuDevice.h"
#include "engine/render/Shader.h"

#include <memory>
#include <vector>

namespace nc {

class Scene;
class SceneObject;
class Texture2D;

struct EffectSettings {
    bool postProcessing = false;  // tone mapping, bloom, vignette, grain
    bool toneMapping = false;
    float exposure = 1.0f;
    float bloomIntensity = 0.0f;
    float bloomThreshold = 1.0f;
    float vignette = 0.0f;
    float vignetteSmoothness = 0.45f;
    float grain = 0.0f;
    std::shared_ptr<Texture2D> grainTexture;
    bool brightnessOn = false;
    float brightness = 0.0f, contrast = 0.0f, gamma = 1.0f;
    bool technicolorOn = false;
    float technicolor = 0.0f;
    bool frostOn = false;
    float frost = 0.0f;

    // The enabled effects on a camera's object, and the scene's active post-processing.
    static EffectSettings Gather(const SceneObject& cameraObject, Scene& scene);
    unsigned Features() const;
    bool Any() const { return Features() != 0; }
};

class PostStack {
public:
    PostStack(GpuDevice& device, ShaderCache& shaders) : device_(device), shaders_(shaders) {}
    ~PostStack();

    // Draws `source` (sourceWidth x sourceHeight) into `dest` with the effects. The final image is
    // sRGB-encoded; otherwise the result stays linear for later cameras to draw over.
    void Apply(GpuTexture source, int sourceWidth, int sourceHeight, const EffectSettings& effects,
               GpuTarget dest, int width, int height, bool final, int detail, std::int64_t frame);
    void Copy(GpuTexture source, GpuTarget dest, int width, int height);
    // Makes what Apply with these effects will use: the composite variant and the grain picture.
    void Prepare(const EffectSettings& effects, bool final);
    // Lets the bloom chain go when no Apply of the frame used it, so that turning bloom off (a
    // lower quality) gives its memory back; it is made again when next used.
    void EndFrame();
    void ReleaseTargets();

private:
    GpuTexture Bloom(GpuTexture source, int width, int height, float threshold, int detail);
    void Pass(GpuTarget dest, int width, int height, BlendMode blend);

    GpuDevice& device_;
    ShaderCache& shaders_;
    struct Level {
        GpuTarget target;
        int width = 0, height = 0;
    };
    std::vector<Level> bloom_;
    bool bloomUsed_ = false;  // this frame
};

}  // namespace nc
