// One camera's view of a scene: culling, before-render hooks, lights, shadow maps, batched draws.
#pragma once

#include "engine/render/GpuDevice.h"
#include "engine/geometry/Mesh.h"
#include "engine/render/Shader.h"

#include <array>
#include <utility>
#include <vector>

namespace nc {

class Camera;
class Light;
class Material;
class MeshRenderer;
class QualitySettings;
class Scene;

// Six planes (a, b, c, d), inside where a x + b y + c z + d >= 0.
struct Frustum {
    std::array<Vec4, 6> planes{};
    static Frustum FromMatrix(const Mat4& viewProjection);
    bool Intersects(const Bounds& box) const;
    bool Intersects(Vec3 center, float radius) const;
};

// Picks, for one object, the lights that reach it: directional lights first, then the others by
// how strongly they reach its box. Returns the count filled in `out` (slots are indices into `lights`).
// Where lightmaps are drawn, a baked light lights only renderers without one, and the part of a
// mixed light beyond its bake is a light of its own for the renderers with one.
enum class LightReach { All, Unlightmapped, Lightmapped };
struct SceneLight {
    const Light* light = nullptr;
    Vec3 position;
    Vec3 forward;
    float strength = 0.0f;  // intensity
    float range = 0.0f;
    bool directional = false;
    LightReach reach = LightReach::All;
};
int SelectLights(const std::vector<SceneLight>& lights, const Bounds& box, int layer, bool lightmapped,
                 float out[kObjectLightSlots]);

inline constexpr int kMaxCameraLights = 32;

// A drawing that makes ready rather than shows: every renderer and light the camera's masks take,
// wherever the view, into a corner of the target, with shadows or without.
enum class WarmPass { Off, WithShadows, WithoutShadows };
inline constexpr int kMaxShadowTiles = 4;

class SceneRenderer {
public:
    SceneRenderer(GpuDevice& device, ShaderCache& shaders, QualitySettings& quality)
        : device_(device), shaders_(shaders), quality_(quality) {}
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Clears as the camera says and draws what it sees into `target`.
    void Render(Camera& camera, Scene& scene, GpuTarget target, int width, int height);
    // Uploads the meshes and pictures of the scene's renderers and compiles their shader variants
    // for the current quality (with and without shadows).
    void Prepare(Scene& scene);

    // While not Off, renders are warm-up passes.
    void SetWarmPass(WarmPass pass) { warmPass_ = pass; }
    // Lets the shadow atlas go; it is made again when a light next casts.
    void ReleaseTargets();

    // Swaps front and back faces for everything drawn while set (a reflection mirrors the winding).
    void SetInvertCulling(bool invert) { invertCulling_ = invert; }
    bool InvertCulling() const { return invertCulling_; }

private:
    struct View;
    struct Item;
    struct ShadowSetup;

    void GatherLights(Scene& scene, const View& view, std::vector<SceneLight>& out) const;
    ShadowSetup RenderShadows(Scene& scene, const View& view, const std::vector<SceneLight>& lights,
                              std::vector<Vec4>& extra);
    void DrawShadowCasters(Scene& scene, const Frustum& frustum, const Mat4& viewProjection, int cullingMask);
    void DrawItems(std::vector<Item>& items, const View& view, const std::vector<SceneLight>& lights,
                   const std::vector<Vec4>& extra, const ShadowSetup& shadows);
    void PrepareProgram(ShaderProgram& program, const View& view, const std::vector<SceneLight>& lights,
                        const std::vector<Vec4>& extra, const ShadowSetup& shadows);
    void BindMaterial(ShaderProgram& program, const Material& material);
    // The joint matrices of every skinned renderer of the scene, a row each, on the device.
    void UploadJointPalette(Scene& scene);
    float JointRow(const MeshRenderer& renderer) const;  // -1 when not posed
    void BindJointPalette(ShaderProgram& program);
    bool DrawSky(Camera& camera, Scene& scene, const View& view);

    GpuDevice& device_;
    ShaderCache& shaders_;
    QualitySettings& quality_;
    bool invertCulling_ = false;
    WarmPass warmPass_ = WarmPass::Off;

    int PixelLights() const;  // the quality's count, within what a draw can take
    GpuTarget shadowAtlas_;
    int shadowAtlasWidth_ = 0, shadowAtlasHeight_ = 0;
    int depth_ = 0;  // nesting of renders started from before-render hooks
    std::vector<InstanceData> instances_;
    GpuTexture jointPalette_;
    int paletteRows_ = 0;
    std::vector<std::pair<const MeshRenderer*, float>> skinRows_;
    std::vector<float> paletteTexels_;
    std::vector<Mat4> jointMatrices_;
};

}  // namespace nc
