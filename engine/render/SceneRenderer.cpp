// Drawing one camera: visible renderers, hooks, lights per object, shadow atlas and instanced batches.
#include "engine/render/SceneRenderer.h"

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderMesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/BeforeRender.h"
#include "engine/render/Skin.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace nc {

namespace {

// Turns one camera's view of a scene into device draws. Render culls the renderers, runs the
// hooks, gathers the lights, uploads joint matrices, draws the shadow atlas and then the colour
// pass; the later steps use what the earlier ones leave. Lights are known by their index in one
// list: SelectLights writes indices into each instance, RenderShadows writes tile numbers into a
// parallel array, and PrepareProgram uploads the arrays in that same order. Prepare makes meshes,
// textures and shader variants ahead of the first frame, by the same feature rules as DrawItems.
bool LayerIn(int mask, int layer) {
    // Mask 5 (binary 101) holds layers 0 and 2. The & 31 keeps the shift within 32 bits, so layer
    // 33 tests bit 1.
    return ((static_cast<unsigned>(mask) >> (layer & 31)) & 1u) != 0;
}

Mat4 ViewMatrix(Vec3 position, Quat rotation) {
    // The inverse of the pose brings the world into local space, where forward is +z; the scaling
    // then flips z because the projections look along -z. A point 5 ahead of the pose ends up at z
    // = -5.
    return Mat4::Scaling({1.0f, 1.0f, -1.0f}) * Mat4::TRS(position, rotation, Vec3::One()).Inverse();
}

unsigned ProgramFeatures(const Material& material, bool shadows, int pixelLights, bool lightmap,
                         bool skinned) {
    const unsigned skinning = skinned ? kFeatureSkinned : 0u;
    // Unlit shaders get no lighting features, so one variant (and a skinned one) serves them
    // whatever the shadows, lightmaps and light count.
    if (!material.Shader().lit) return skinning;
    return (shadows ? kFeatureShadows : 0u) | (lightmap ? kFeatureLightmap : 0u) |
           PixelLightFeature(pixelLights) | skinning;
}

// The joint palette: a row per skinned renderer, three texels (the rows of a 3x4 matrix) per joint.
constexpr int kJointPaletteWidth = 3 * static_cast<int>(kMaxSkinJoints);
// Fixed units 6 (lightmap), 7 (shadow atlas) and 8 sit above the material's own textures, which
// BindMaterial numbers from 0. A shader can therefore have six textures of its own, units 0 to 5,
// before they meet these.
constexpr int kJointPaletteUnit = 8;

const RenderSettings* FindSettings(Scene& scene) {
    return scene.Active<RenderSettings>().First();
}

}  // namespace

Frustum Frustum::FromMatrix(const Mat4& m) {
    Frustum f;
    auto row = [&](int r) { return Vec4{m(r, 0), m(r, 1), m(r, 2), m(r, 3)}; };
    const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // A clip position is inside when -w <= x <= w, and the same for y and z. The left side is w +
    // x >= 0, which is row 3 plus row 0 applied to the point; the right side is row 3 minus row 0,
    // and so on for the other two pairs.
    f.planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (Vec4& p : f.planes) {
        const float len = Vec3{p.x, p.y, p.z}.Length();
        // With a unit normal the plane equation gives a true distance, which the sphere test
        // compares with a radius. A normal of almost no length is left as it is, to avoid dividing
        // by zero.
        if (len > 1e-8f) p = p * (1.0f / len);
    }
    return f;
}

bool Frustum::Intersects(const Bounds& box) const {
    const Vec3 c = box.Center(), e = box.Extents();
    for (const Vec4& p : planes) {
        // The box's half-size measured along the plane's normal: extents (1, 2, 3) against the
        // normal (0, 1, 0) give 2.
        const float r = e.x * std::fabs(p.x) + e.y * std::fabs(p.y) + e.z * std::fabs(p.z);
        // Outside one plane is enough to reject. A box near a corner of the frustum may lie
        // outside it and still pass, which costs a needless draw but does not lose a visible
        // object.
        if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -r) return false;
    }
    return true;
}

bool Frustum::Intersects(Vec3 c, float radius) const {
    for (const Vec4& p : planes)
        if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -radius) return false;
    return true;
}

int SelectLights(const std::vector<SceneLight>& lights, const Bounds& box, int layer, bool lightmapped,
                 float out[kObjectLightSlots]) {
    // A light with a baked part is listed with the reach Unlightmapped, since its baked light is
    // already in the lightmap; skipping it here keeps a lightmapped object from being lit twice.
    // The Lightmapped entries are the reverse case.
    const LightReach skipped = lightmapped ? LightReach::Unlightmapped : LightReach::Lightmapped;
    std::vector<std::pair<float, int>> candidates;
    for (std::size_t i = 0; i < lights.size(); ++i) {
        const SceneLight& l = lights[i];
        if (l.reach == skipped || !LayerIn(l.light->cullingMask, layer)) continue;
        float score = 0.0f;
        if (l.directional) {
            // The large base puts directional lights ahead of local ones of ordinary strength, as
            // they reach the object at any distance.
            score = 1e6f + l.strength;
        } else {
            // Measured to the nearest point of the box, not to its centre, so a lamp just above
            // one end of a long floor still ranks high for it.
            const float d2 = box.SquaredDistance(l.position);
            if (d2 >= l.range * l.range) continue;
            const float x = std::sqrt(d2) / l.range;
            const float window = std::clamp(1.0f - x * x * x * x, 0.0f, 1.0f);
            // The window fades the score to 0 at the range, so a light does not jump in rank where
            // it starts to reach. With range 10 and squared distance 25, x is 0.5, the window
            // 0.9375, and the score strength * 0.879 / 26, about 0.034 of the strength.
            score = l.strength * window * window / (1.0f + d2);
        }
        candidates.emplace_back(score, static_cast<int>(i));
    }
    const std::size_t n = std::min<std::size_t>(candidates.size(), kObjectLightSlots);
    std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(n),
                      candidates.end(), [](const auto& a, const auto& b) {
                          // Equal scores fall back to the lower index, which makes the choice the
                          // same each time for the same list.
                          return a.first > b.first || (a.first == b.first && a.second < b.second);
                      });
    // Unused slots are filled with -1. The indices are floats because they travel in the instance
    // data, and they hold good just for the list that was passed in.
    for (std::size_t i = 0; i < kObjectLightSlots; ++i)
        out[i] = i < n ? static_cast<float>(candidates[i].second) : -1.0f;
    return static_cast<int>(n);
}

// What one Render call works out for its camera. It is a local of that call, so a hook that
// renders another camera gets a View of its own. The three light arrays run parallel to the list
// GatherLights fills.
struct SceneRenderer::View {
    Mat4 view;
    Mat4 projection;
    Mat4 viewProjection;
    Vec3 eye;
    Vec3 forward;
    Frustum frustum;
    int pixelLights = 0;
    bool lightmaps = false;  // the quality draws lightmaps, and the scene has them
    const RenderSettings* settings = nullptr;
    Vec4 fogColor;  // nothing without fog
    std::vector<Vec4> lightPosition, lightColor, lightSpot;
};

// One sub-mesh of one renderer, the unit that DrawItems sorts and merges into instanced calls.
struct SceneRenderer::Item {
    const Material* material = nullptr;
    Mesh* mesh = nullptr;
    std::uint32_t subMesh = 0;
    int lightmap = -1;     // drawn with this lightmap of the scene
    bool skinned = false;  // posed through its row of the joint palette (instance.jointRow)
    InstanceData instance;
    // Squared, which is enough for ordering from back to front.
    float distance = 0.0f;
};

// Matrices and tiles are indexed by tile number, the value RenderShadows puts into the y of a
// light's extra entry. While enabled is false the colour pass uses program variants without
// shadows.
struct SceneRenderer::ShadowSetup {
    bool enabled = false;
    std::array<Mat4, kMaxShadowTiles> matrices{};
    std::array<Vec4, kMaxShadowTiles> tiles{};
    Vec2 texel;  // of the atlas, in its coordinates
};

SceneRenderer::~SceneRenderer() {
    device_.ReleaseLater(shadowAtlas_);
    device_.ReleaseLater(jointPalette_);
}

void SceneRenderer::ReleaseTargets() {
    device_.ReleaseLater(shadowAtlas_);
    shadowAtlas_ = {};
    // The joint palette stays, as its size follows the number of skinned renderers and not the
    // quality preset.
    shadowAtlasWidth_ = shadowAtlasHeight_ = 0;
}

void SceneRenderer::UploadJointPalette(Scene& scene) {
    skinRows_.clear();
    paletteTexels_.clear();
    // Goes through the active renderers and not just the visible ones, because a character outside
    // the view can still cast a shadow into it.
    for (MeshRenderer* r : scene.Active<MeshRenderer>()) {
        const Skin* skin = r->PosingSkin();
        if (!skin) continue;
        skin->JointMatrices(jointMatrices_);
        const std::size_t row = skinRows_.size();
        skinRows_.emplace_back(r, static_cast<float>(row));
        // The new row starts as zeros, so joints the skin does not have are defined. The pointer
        // below must be taken after this call, since growing the vector may move its data.
        paletteTexels_.resize((row + 1) * kJointPaletteWidth * 4, 0.0f);
        float* texel = paletteTexels_.data() + row * kJointPaletteWidth * 4;
        // Twelve floats per joint, three texels of four: the fourth row of an affine matrix is (0,
        // 0, 0, 1) and is left out. The row has room for kMaxSkinJoints joints.
        for (const Mat4& m : jointMatrices_)
            for (int r3 = 0; r3 < 3; ++r3)
                for (int c = 0; c < 4; ++c) *texel++ = m(r3, c);
    }
    // With no skinned renderer the old texture may stay, since JointRow then returns -1 for each
    // renderer and no draw uses the skinned variant.
    if (skinRows_.empty()) return;
    const int rows = static_cast<int>(skinRows_.size());
    const std::vector<const std::uint8_t*> level{
        reinterpret_cast<const std::uint8_t*>(paletteTexels_.data())};
    // The usual case from frame to frame: the same number of rows is written into the existing
    // texture. Another number needs a texture of another height.
    if (device_.Owns(jointPalette_) && paletteRows_ == rows) {
        device_.UpdateTexture(jointPalette_, level);
        return;
    }
    device_.ReleaseLater(jointPalette_);
    TextureDesc desc;
    desc.width = kJointPaletteWidth;
    desc.height = rows;
    desc.format = PixelFormat::Rgba32F;
    desc.repeat = false;
    // Neighbouring texels are rows of different matrices or parts of one matrix, so blending
    // between them would spoil the pose.
    desc.linearFilter = false;
    jointPalette_ = device_.CreateTexture(desc, level);
    paletteRows_ = rows;
}

float SceneRenderer::JointRow(const MeshRenderer& r) const {
    // A linear search, as the list holds skinned renderers alone. The result is valid until the
    // next UploadJointPalette, which numbers the rows anew.
    for (const auto& [renderer, row] : skinRows_)
        if (renderer == &r) return row;
    return -1.0f;
}

void SceneRenderer::GatherLights(Scene& scene, const View& view, std::vector<SceneLight>& out) const {
    for (Light* l : scene.Active<Light>()) {
        if (l->intensity <= 0.0f) continue;
        SceneLight s;
        s.light = l;
        s.position = l->GetTransform().Position();
        s.forward = l->GetTransform().Forward();
        s.strength = l->intensity;
        // SelectLights divides by the range, so it is kept above zero.
        s.range = std::max(l->range, 0.01f);
        s.directional = l->lightType == LightType::Directional;
        // A local light whose sphere misses the view cannot light anything seen in it. A warm-up
        // pass keeps such lights, because a later view may include them.
        if (!s.directional && warmPass_ == WarmPass::Off && !view.frustum.Intersects(s.position, s.range))
            continue;
        if (view.lightmaps && l->bake != LightBake::Realtime) {
            // A light that is at least partly baked is already in the lightmaps, so this entry is
            // for objects without one.
            s.reach = LightReach::Unlightmapped;
            const float beyond = l->intensity - l->BakedIntensity();
            // A Mixed light of intensity 3 with a baked intensity of 1 makes two entries: strength
            // 3 for objects without a lightmap, and strength 2 for lightmapped ones, whose
            // lightmap supplies the other 1.
            if (l->bake == LightBake::Mixed && beyond > 0.0f) {
                SceneLight extra = s;
                extra.reach = LightReach::Lightmapped;
                extra.strength = beyond;
                out.push_back(extra);
            }
        }
        out.push_back(s);
    }
    // Directional lights first, then the nearest: when there are too many, the far ones go.
    std::stable_sort(out.begin(), out.end(), [&](const SceneLight& a, const SceneLight& b) {
        if (a.directional != b.directional) return a.directional;
        return (a.position - view.eye).LengthSquared() < (b.position - view.eye).LengthSquared();
    });
    // The cut comes after the sort and before any index is handed out. A Mixed light can take up
    // two of these places.
    if (out.size() > kMaxCameraLights) out.resize(kMaxCameraLights);
}

void SceneRenderer::Render(Camera& camera, Scene& scene, GpuTarget target, int width, int height) {
    // A hook that renders a camera whose hooks render cameras... stops here.
    if (depth_ >= 3) return;
    ++depth_;
    // Lowers the count on each way out, an exception from a hook included; a count left too high
    // would in time stop cameras from drawing.
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{depth_};

    View view;
    view.view = camera.WorldToCameraMatrix();
    view.projection = camera.ProjectionMatrix();
    view.viewProjection = view.projection * view.view;
    const Mat4 inverseView = view.view.Inverse();
    // Taken from the view matrix and not from the camera's transform, so position and direction
    // agree with whatever matrix the camera supplies.
    view.eye = inverseView.MultiplyPoint(Vec3::Zero());
    view.forward = inverseView.MultiplyVector({0.0f, 0.0f, -1.0f}).Normalized();
    view.frustum = Frustum::FromMatrix(view.viewProjection);

    std::vector<MeshRenderer*> visible;
    for (MeshRenderer* r : scene.Active<MeshRenderer>()) {
        if (!r->mesh) continue;
        if (!LayerIn(camera.cullingMask, r->Owner().Layer())) continue;
        if (warmPass_ == WarmPass::Off && !view.frustum.Intersects(r->WorldBounds())) continue;
        visible.push_back(r);
    }
    std::vector<const SceneObject*> drawn;
    for (MeshRenderer* r : visible) drawn.push_back(&r->Owner());
    // Sorted by address so that each listener's owner can be looked up by binary search; the hooks
    // run for objects in this camera's view and not for the rest.
    std::sort(drawn.begin(), drawn.end());
    for (BeforeRenderListener* listener : scene.Active<BeforeRenderListener>()) {
        // A listener must also be a Component: the cast to a reference throws std::bad_cast for
        // one that is not.
        const SceneObject& owner = dynamic_cast<Component&>(*listener).Owner();
        if (std::binary_search(drawn.begin(), drawn.end(), &owner)) listener->OnBeforeRender(camera);
    }

    // Read after the hooks: a mirror changes the light count only for its own reflection.
    view.pixelLights = PixelLights();
    view.settings = FindSettings(scene);
    // Needs the quality switch, a settings component and at least one applied atlas; the code that
    // reads settings->lightmapTextures below relies on this test having passed.
    view.lightmaps =
        quality_.Current().lightmaps && view.settings && !view.settings->lightmapTextures.empty();
    if (view.settings && view.settings->fog) {
        const Color& c = view.settings->fogColor;
        view.fogColor = {c.r, c.g, c.b, 1.0f};
    }
    std::vector<SceneLight> lights;
    GatherLights(scene, view, lights);
    // Runs parallel to lights; x is the inner cone's cosine and y the shadow tile.
    std::vector<Vec4> extra(lights.size());
    for (std::size_t i = 0; i < lights.size(); ++i) {
        const Light& l = *lights[i].light;
        const bool spot = l.lightType == LightType::Spot;
        const Vec3 toLight = lights[i].forward * -1.0f;
        // The w tells the kinds apart: 0 for a direction towards the light, 1 for a point light's
        // position, 2 for a spot's.
        view.lightPosition.push_back(lights[i].directional ? Vec4(toLight, 0.0f)
                                                           : Vec4(lights[i].position, spot ? 2.0f : 1.0f));
        const float strength = lights[i].strength;
        // The fourth component carries the range, not an alpha.
        view.lightColor.push_back(
            {l.color.r * strength, l.color.g * strength, l.color.b * strength, lights[i].range});
        // The settings hold the full cone angle in degrees, while the comparison is by the cosine
        // of half of it: 60 degrees gives cos 30, about 0.866.
        const float outer = std::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f * kDegToRad;
        // For spot angles from 1 to 179 the inner cone stays at least half a degree narrower than
        // the outer one, so the two cosines differ and leave a band for the soft edge.
        const float inner =
            std::clamp(std::min(l.innerSpotAngle, l.spotAngle - 0.5f), 0.0f, 179.0f) * 0.5f * kDegToRad;
        view.lightSpot.push_back(Vec4(lights[i].forward, std::cos(outer)));
        // Tile -1 means no shadow. RenderShadows overwrites it for the lights that get a tile, so
        // it must run before the array is uploaded.
        extra[i] = {std::cos(inner), -1.0f, 0.0f, 0.0f};
    }
    // After the hooks (a mirror's reflection builds its own, of the same pose) and before the shadows.
    UploadJointPalette(scene);
    const ShadowSetup shadows = RenderShadows(scene, view, lights, extra);

    // A warm-up pass costs the driver's preparation of each draw, not the pixels.
    constexpr int kWarmPassSize = 16;
    if (warmPass_ != WarmPass::Off) {
        width = std::min(width, kWarmPassSize);
        height = std::min(height, kWarmPassSize);
    }
    device_.BindTarget(target, 0, 0, width, height);
    RasterState clearState;
    // The default state has to be set before the clears, as GL clears obey the colour and depth
    // write masks that the shadow pass or an earlier camera left behind.
    device_.SetRasterState(clearState);
    const Color background = camera.backgroundColor;
    switch (camera.clearFlags) {
        case CameraClear::Skybox:
            // The background colour goes in first because DrawSky may find no sky to draw, and the
            // camera then shows this colour.
            device_.Clear(&background, true);
            DrawSky(camera, scene, view);
            break;
        case CameraClear::Color:
            device_.Clear(&background, true);
            break;
        case CameraClear::Depth:
            device_.Clear(nullptr, true);
            break;
        case CameraClear::Nothing:
            break;
    }

    std::vector<Item> items;
    for (MeshRenderer* r : visible) {
        if (!r->IsActiveAndEnabled() || !r->mesh) continue;  // a hook may have switched it off
        const auto& materials = r->SharedMaterials();
        const Bounds box = r->WorldBounds();
        Item item;
        item.mesh = r->mesh.get();
        item.instance.model = r->GetTransform().LocalToWorld();
        const int atlases = view.lightmaps ? static_cast<int>(view.settings->lightmapTextures.size()) : 0;
        // Any index without an atlas becomes -1. With two atlases, 0 and 1 are kept and 2 becomes
        // -1; with lightmaps off the count is 0 and no index passes.
        item.lightmap = r->lightmapIndex < atlases ? r->lightmapIndex : -1;
        item.instance.lightmapScaleOffset = r->lightmapScaleOffset;
        item.instance.jointRow = JointRow(*r);
        item.skinned = item.instance.jointRow >= 0.0f;
        // Comes after the lightmap is settled, because that decides which entries of a baked light
        // this object may use.
        SelectLights(lights, box, r->Owner().Layer(), item.lightmap >= 0, item.instance.lights);
        item.distance = (box.Center() - view.eye).LengthSquared();
        for (std::size_t i = 0; i < r->mesh->SubMeshes().size(); ++i) {
            item.subMesh = static_cast<std::uint32_t>(i);
            // A renderer with fewer materials than sub-meshes repeats its last one: with two
            // materials, sub-meshes 1, 2 and 3 use the second. This relies on the list not being
            // empty, since size() - 1 would wrap.
            item.material = materials[std::min(i, materials.size() - 1)].get();
            if (item.material) items.push_back(item);
        }
    }
    DrawItems(items, view, lights, extra, shadows);
}

int SceneRenderer::PixelLights() const {
    // Held to the slots an instance has, so that the shader variant does not expect more lights
    // than SelectLights can give.
    return std::clamp(quality_.PixelLightCount(), 0, kObjectLightSlots);
}

void SceneRenderer::Prepare(Scene& scene) {
    const int pixelLights = PixelLights();
    // The same conditions under which RenderShadows may draw; with no pixel lights it returns
    // early, so the shadow variants are not needed.
    const bool shadows = quality_.Current().shadows && pixelLights > 0;
    if (const RenderSettings* settings = FindSettings(scene))
        for (const auto& lightmap : settings->lightmapTextures) lightmap->Gpu(device_);
    for (MeshRenderer* r : scene.Active<MeshRenderer>()) {
        if (!r->mesh) continue;
        UploadMesh(*r->mesh, device_);
        const bool skinned = r->PosingSkin() != nullptr;
        if (skinned && shadows) shaders_.Get("shadow", kFeatureSkinned);
        for (const auto& material : r->SharedMaterials()) {
            if (!material) continue;
            for (const Material::Value& value : material->Values())
                if (value.texture) value.texture->Gpu(device_);
            // DrawItems skips this shader on meshes too; the sky is drawn by DrawSky.
            if (material->Shader().name == "skybox") continue;
            const bool lightmap = r->lightmapIndex >= 0 && quality_.Current().lightmaps;
            // The variant without shadows is needed even with shadows on, as a view without a
            // casting light is drawn with it.
            shaders_.Get(material->Shader().name,
                         ProgramFeatures(*material, false, pixelLights, lightmap, skinned));
            if (shadows)
                shaders_.Get(material->Shader().name,
                             ProgramFeatures(*material, true, pixelLights, lightmap, skinned));
        }
    }
}

bool SceneRenderer::DrawSky(Camera& camera, Scene& scene, const View& view) {
    const Material* sky = nullptr;
    // The camera's own sky comes first and the scene's is the fallback. A Skybox that is switched
    // off or has no material does not block the scene's.
    if (auto* own = camera.Owner().GetComponent<Skybox>(); own && own->IsActiveAndEnabled() && own->material)
        sky = own->material.get();
    else if (const RenderSettings* s = FindSettings(scene); s && s->skybox)
        sky = s->skybox.get();
    if (!sky || sky->Shader().name != "skybox") return false;
    ShaderProgram* program = shaders_.Get("skybox", 0);
    if (!program) return false;
    RasterState state;
    // Neither tested against depth nor written to it, so whatever is drawn afterwards covers the
    // sky.
    state.depthTest = false;
    state.depthWrite = false;
    state.cull = CullMode::None;
    device_.SetRasterState(state);
    device_.UseProgram(program->gpu);
    device_.SetUniform(program->Location("uInvViewProj"), view.viewProjection.Inverse());
    BindMaterial(*program, *sky);
    device_.DrawFullscreen();
    return true;
}

SceneRenderer::ShadowSetup SceneRenderer::RenderShadows(Scene& scene, const View& view,
                                                        const std::vector<SceneLight>& lights,
                                                        std::vector<Vec4>& extra) {
    ShadowSetup setup;
    const QualityPreset& quality = quality_.Current();
    // Switching shadows off gives the atlas memory back. The other early exits keep the atlas,
    // since the next view may use it.
    if (!quality.shadows) ReleaseTargets();
    if (!quality.shadows || view.pixelLights == 0 || warmPass_ == WarmPass::WithoutShadows) return setup;
    std::vector<std::size_t> casting;
    // Holds indices into lights, whose order puts directional lights first and then the nearest,
    // so those get the tiles when there are too many. Point lights are left out, as one tile holds
    // a single projection and they shine in all directions.
    for (std::size_t i = 0; i < lights.size() && casting.size() < kMaxShadowTiles; ++i)
        if (lights[i].light->shadows && lights[i].light->lightType != LightType::Point) casting.push_back(i);
    if (casting.empty()) return setup;

    // One tile per casting light: one light takes a single tile, two sit side by side, more take 2x2.
    const int tile = quality.shadowMapSize;
    // With a tile of 1024, one light makes an atlas of 1024x1024, two make 2048x1024, and three or
    // four make 2048x2048.
    const int columns = casting.size() > 1 ? 2 : 1, rows = casting.size() > 2 ? 2 : 1;
    if (shadowAtlasWidth_ != tile * columns || shadowAtlasHeight_ != tile * rows ||
        !device_.Owns(shadowAtlas_)) {
        device_.ReleaseLater(shadowAtlas_);
        TargetDesc desc;
        desc.width = tile * columns;
        desc.height = tile * rows;
        desc.color = false;
        desc.depth = DepthFormat::Depth24;
        desc.depthTexture = true;
        shadowAtlas_ = device_.CreateTarget(desc);
        shadowAtlasWidth_ = desc.width;
        shadowAtlasHeight_ = desc.height;
    }
    // Without an atlas or a depth shader the setup stays disabled and the frame is drawn
    // unshadowed.
    if (!shadowAtlas_ || !shaders_.Get("shadow", 0)) return setup;

    RasterState state;
    state.colorWrite = false;
    state.cull = CullMode::None;  // single-sided quads cast too
    state.depthBias = true;
    device_.SetRasterState(state);
    const Vec2 texel{1.0f / static_cast<float>(shadowAtlasWidth_),
                     1.0f / static_cast<float>(shadowAtlasHeight_)};
    for (std::size_t t = 0; t < casting.size(); ++t) {
        const SceneLight& l = lights[casting[t]];
        Mat4 lightViewProjection;
        if (l.directional) {
            // A box around the part of the view within the shadow distance, snapped to texels so
            // that shadow edges stand still while the camera moves.
            const float reach = quality.shadowDistance;
            // The box is centred halfway along the shadow distance: a distance of 40 gives a
            // centre 20 ahead of the eye and a radius of 30.
            const Vec3 center = view.eye + view.forward * (reach * 0.5f);
            const float radius = reach * 0.75f;
            const Quat rotation = Quat::LookRotation(l.forward);
            // Placed at the origin so that the grid used for snapping depends on the light's
            // direction alone and does not move with the camera.
            Mat4 lightView = ViewMatrix(Vec3::Zero(), rotation);
            Vec3 c = lightView.MultiplyPoint(center);
            // The world size of one shadow texel: a radius of 30 on a tile of 1024 gives 60 /
            // 1024, about 0.059.
            const float step = 2.0f * radius / static_cast<float>(tile);
            c.x = std::floor(c.x / step) * step;
            c.y = std::floor(c.y / step) * step;
            const Vec3 snapped = lightView.Inverse().MultiplyPoint(c);
            // The light's viewpoint is moved back beyond the box, so that casters up to about 40
            // units outside it on the light's side still throw shadows into it; the far plane at
            // back + radius reaches the opposite side.
            const float back = radius + 40.0f;
            lightView = ViewMatrix(snapped - l.forward * back, rotation);
            lightViewProjection =
                Mat4::Orthographic(-radius, radius, -radius, radius, 0.1f, back + radius) * lightView;
        } else {
            // Four degrees wider than the light's cone, which leaves a margin around its edge
            // within the tile. The upper limit keeps the perspective short of 180 degrees, where
            // it breaks down.
            const float angle = std::clamp(l.light->spotAngle + 4.0f, 2.0f, 170.0f);
            lightViewProjection = Mat4::Perspective(angle, 1.0f, 0.05f, l.range) *
                                  ViewMatrix(l.position, l.light->GetTransform().Rotation());
        }
        const Frustum lightFrustum = Frustum::FromMatrix(lightViewProjection);
        // Tiles fill row by row: 0 and 1 along the first row, 2 and 3 along the second.
        const int tx = static_cast<int>(t % 2), ty = static_cast<int>(t / 2);
        device_.BindTarget(shadowAtlas_, tx * tile, ty * tile, tile, tile);
        device_.Clear(nullptr, true);
        DrawShadowCasters(scene, lightFrustum, lightViewProjection, l.light->cullingMask);
        // From clip space to this light's tile of the atlas, depth into 0..1.
        const float w = 1.0f / static_cast<float>(columns), h = 1.0f / static_cast<float>(rows);
        const float x0 = w * static_cast<float>(tx), y0 = h * static_cast<float>(ty);
        // Clip space runs from -1 to 1, so it is halved and moved to the tile's middle. For the
        // second of two tiles, w is 0.5 and x0 is 0.5: x = -1 lands at 0.75 - 0.25 = 0.5 and x = 1
        // at 1.0.
        const Mat4 toTile = Mat4::Translation({x0 + 0.5f * w, y0 + 0.5f * h, 0.5f}) *
                            Mat4::Scaling({0.5f * w, 0.5f * h, 0.5f});
        setup.matrices[t] = toTile * lightViewProjection;
        // The tile's limits drawn in by one texel on each side, so that a lookup held within them
        // keeps clear of the neighbouring light's depth.
        setup.tiles[t] = {x0 + texel.x, y0 + texel.y, x0 + w - texel.x, y0 + h - texel.y};
        // Written at the light's place in the full list, not at its place among the casters, since
        // the extra array is parallel to lights.
        extra[casting[t]].y = static_cast<float>(t);
    }
    setup.enabled = true;
    setup.texel = texel;
    return setup;
}

void SceneRenderer::DrawShadowCasters(Scene& scene, const Frustum& frustum, const Mat4& viewProjection,
                                      int cullingMask) {
    // A caster with a cutoff (alpha mask) is drawn with its material so that its holes let light
    // through; the others draw depth alone, grouped by mesh whatever their materials. A skinned
    // caster is posed by the joint palette, as in the colour pass.
    struct Caster {
        bool skinned;
        const Material* cutoutMaterial;
        Mesh* mesh;
        std::uint32_t subMesh;
        InstanceData instance;
        // The one key for both sorting and grouping, so equal casters are sure to lie next to each
        // other. For opaque casters the material is null, which lets different materials share a
        // call.
        auto Group() const { return std::tie(skinned, cutoutMaterial, mesh, subMesh); }
        unsigned Features() const {
            return (skinned ? kFeatureSkinned : 0u) | (cutoutMaterial ? kFeatureCutout : 0u);
        }
    };
    std::vector<Caster> casters;
    for (MeshRenderer* r : scene.Active<MeshRenderer>()) {
        if (!r->mesh || !r->castShadows) continue;
        // Tested against the light's frustum and not the camera's, because an object behind the
        // viewer can cast a shadow into the picture.
        if (!frustum.Intersects(r->WorldBounds()) || !LayerIn(cullingMask, r->Owner().Layer())) continue;
        InstanceData instance;
        instance.model = r->GetTransform().LocalToWorld();
        instance.jointRow = JointRow(*r);
        const auto& materials = r->SharedMaterials();
        for (std::uint32_t s = 0; s < r->mesh->SubMeshes().size(); ++s) {
            const Material* m = materials[std::min<std::size_t>(s, materials.size() - 1)].get();
            if (!m || !m->Shader().lit || m->Blend() != BlendMode::Opaque) continue;
            const Material* cut = m->GetFloat("_Cutoff") > 0.0f ? m : nullptr;
            casters.push_back({instance.jointRow >= 0.0f, cut, r->mesh.get(), s, instance});
        }
    }
    std::sort(casters.begin(), casters.end(),
              [](const Caster& a, const Caster& b) { return a.Group() < b.Group(); });
    ShaderProgram* current = nullptr;
    // Each turn handles one run of equal casters, from i up to j, as a single instanced draw.
    for (std::size_t i = 0; i < casters.size();) {
        std::size_t j = i;
        instances_.clear();
        for (; j < casters.size() && casters[j].Group() == casters[i].Group(); ++j)
            instances_.push_back(casters[j].instance);
        const Caster& c = casters[i];
        ShaderProgram* program = shaders_.Get("shadow", c.Features());
        if (!program) {
            i = j;
            continue;
        }
        // The matrix and palette are set once for each program in this call. The variable starts
        // as null for each light, so the next light's matrix is always sent.
        if (program != current) {
            device_.UseProgram(program->gpu);
            device_.SetUniform(program->Location("uViewProj"), viewProjection);
            BindJointPalette(*program);
            current = program;
        }
        if (c.cutoutMaterial) BindMaterial(*program, *c.cutoutMaterial);
        const SubMesh& sub = c.mesh->SubMeshes()[c.subMesh];
        device_.DrawMesh(UploadMesh(*c.mesh, device_), sub.firstIndex, sub.indexCount, instances_.data(),
                         static_cast<int>(instances_.size()));
        i = j;
    }
}

void SceneRenderer::BindJointPalette(ShaderProgram& p) {
    const int location = p.Location("uJointPalette");
    // A program without skinning has no such uniform and GL reports a negative location; there is
    // then nothing to bind.
    if (location < 0 || !device_.Owns(jointPalette_)) return;
    device_.BindTexture(kJointPaletteUnit, jointPalette_);
    device_.SetUniform(location, kJointPaletteUnit);
}

// Sets what stays the same for a program over one camera's pass. GL keeps uniforms with their
// program, so DrawItems calls it once per program and can switch back later without repeating it.
// The program must already be in use.
void SceneRenderer::PrepareProgram(ShaderProgram& p, const View& view, const std::vector<SceneLight>& lights,
                                   const std::vector<Vec4>& extra, const ShadowSetup& shadows) {
    device_.SetUniform(p.Location("uViewProj"), view.viewProjection);
    BindJointPalette(p);
    device_.SetUniform(p.Location("uCameraPosition"), view.eye);
    const RenderSettings* s = view.settings;
    const Color ambient = s ? s->ambientLight : Color{0.2f, 0.2f, 0.2f, 1.0f};
    device_.SetUniform(p.Location("uAmbient"), Vec3{ambient.r, ambient.g, ambient.b});
    const bool fog = s && s->fog;
    // A density of 0 stands for no fog, since exp(0) is 1 and keeps the full light. Negative
    // densities, which would brighten with distance, are raised to 0.
    device_.SetUniform(p.Location("uFogDensity"), fog ? std::max(s->fogDensity, 0.0f) : 0.0f);
    const int count = static_cast<int>(lights.size());
    device_.SetUniformArray(p.Location("uLightPosition"), view.lightPosition.data(), count);
    device_.SetUniformArray(p.Location("uLightColor"), view.lightColor.data(), count);
    device_.SetUniformArray(p.Location("uLightSpot"), view.lightSpot.data(), count);
    device_.SetUniformArray(p.Location("uLightExtra"), extra.data(), count);
    if (shadows.enabled) {
        // Stays bound for the whole pass, as materials and lightmaps use lower units.
        device_.BindTexture(7, device_.TargetTexture(shadowAtlas_));
        device_.SetUniform(p.Location("uShadowAtlas"), 7);
        device_.SetUniformArray(p.Location("uShadowMatrix"), shadows.matrices.data(), kMaxShadowTiles);
        device_.SetUniformArray(p.Location("uShadowTile"), shadows.tiles.data(), kMaxShadowTiles);
        device_.SetUniform(p.Location("uShadowParams"), Vec4{shadows.texel.x, shadows.texel.y, 0.03f, 0.0f});
    }
}

void SceneRenderer::BindMaterial(ShaderProgram& program, const Material& material) {
    int unit = 0;
    for (const ShaderProperty& prop : material.Shader().properties) {
        const int location = program.Location(prop.name);
        // Properties this variant does not use are passed over without taking up a texture unit.
        if (location < 0) continue;
        switch (prop.type) {
            case PropertyType::Float:
                device_.SetUniform(location, material.GetFloat(prop.name));
                break;
            case PropertyType::Color:
            case PropertyType::Vector:
                device_.SetUniform(location, material.GetVector(prop.name));
                break;
            case PropertyType::Matrix:
                device_.SetUniform(location, material.GetMatrix(prop.name));
                break;
            case PropertyType::Texture: {
                std::shared_ptr<Texture> texture = material.GetTexture(prop.name);
                GpuTexture gpu = texture ? texture->Gpu(device_) : GpuTexture{};
                // A property without a usable texture gets one chosen by its default value;
                // otherwise the unit would still show what the previous material bound there.
                if (!gpu) gpu = Texture2D::StandIn(prop.defaultValue.x)->Gpu(device_);
                device_.BindTexture(unit, gpu);
                device_.SetUniform(location, unit);
                ++unit;
                break;
            }
        }
    }
}

void SceneRenderer::DrawItems(std::vector<Item>& items, const View& view,
                              const std::vector<SceneLight>& lights, const std::vector<Vec4>& extra,
                              const ShadowSetup& shadows) {
    // Opaque first, grouped so that equal mesh and material draw as one instanced call; then
    // blended ones from the back to the front. Skinned characters go before everything else opaque,
    // whatever their shader: they stand in front of the level, so the depth test spares the walls
    // they hide.
    auto blended = [](const Item& i) { return i.material->Blend() != BlendMode::Opaque; };
    const auto split =
        std::stable_partition(items.begin(), items.end(), [&](const Item& i) { return !blended(i); });
    // The key holds the same fields that the merging loop below compares, so equal items form one
    // run. Pointers give an arbitrary order, but it is enough that equals meet; false sorts before
    // true, which is why skinned is negated.
    std::sort(items.begin(), split, [](const Item& a, const Item& b) {
        return std::make_tuple(!a.skinned, &a.material->Shader(), a.lightmap, a.material, a.mesh, a.subMesh) <
               std::make_tuple(!b.skinned, &b.material->Shader(), b.lightmap, b.material, b.mesh, b.subMesh);
    });
    std::sort(split, items.end(), [](const Item& a, const Item& b) { return a.distance > b.distance; });

    std::vector<ShaderProgram*> prepared;
    ShaderProgram* current = nullptr;
    const Material* bound = nullptr;
    const bool invert = invertCulling_;
    for (auto i = items.begin(); i != items.end();) {
        auto j = i + 1;
        // Blended items are not merged, since joining equal ones across the list would break their
        // order from back to front.
        if (!blended(*i))
            while (j != split && j->material == i->material && j->mesh == i->mesh &&
                   j->subMesh == i->subMesh && j->lightmap == i->lightmap && j->skinned == i->skinned)
                ++j;
        const Material& material = *i->material;
        const bool lightmap = i->lightmap >= 0 && material.Shader().lit;
        ShaderProgram* program =
            shaders_.Get(material.Shader().name,
                         ProgramFeatures(material, shadows.enabled, view.pixelLights, lightmap, i->skinned));
        if (program && material.Shader().name != "skybox") {
            if (program != current) {
                device_.UseProgram(program->gpu);
                current = program;
                // Material uniforms belong to the program, so after a switch the same material has
                // to be bound again.
                bound = nullptr;
                if (std::find(prepared.begin(), prepared.end(), program) == prepared.end()) {
                    PrepareProgram(*program, view, lights, extra, shadows);
                    prepared.push_back(program);
                }
            }
            if (bound != &material) {
                BindMaterial(*program, material);
                // Fog hides an additive surface by fading what it adds, never by adding the fog's
                // colour over whatever lies behind it.
                device_.SetUniform(program->Location("uFogColor"),
                                   material.Blend() == BlendMode::Additive ? Vec4{} : view.fogColor);
                bound = &material;
            }
            // Set per run and not with the material, because two runs can share a material and
            // differ in their atlas.
            if (lightmap) {
                device_.BindTexture(
                    6, view.settings->lightmapTextures[static_cast<std::size_t>(i->lightmap)]->Gpu(device_));
                device_.SetUniform(program->Location("uLightmap"), 6);
            }
            RasterState state;
            state.blend = material.Blend();
            // A blended surface is hidden by what lies in front of it but writes no depth, so
            // other blended surfaces are not cut off by it.
            state.depthWrite = material.Blend() == BlendMode::Opaque;
            state.cull = material.Cull();
            // A mirrored view reverses the winding of the triangles, so the culled side is
            // swapped; materials that cull nothing need no change.
            if (invert && state.cull != CullMode::None)
                state.cull = state.cull == CullMode::Back ? CullMode::Front : CullMode::Back;
            device_.SetRasterState(state);
            instances_.clear();
            // The run's instances are gathered side by side in a buffer that is reused from draw
            // to draw, so its contents hold just until the next run or shadow group.
            for (auto k = i; k != j; ++k) instances_.push_back(k->instance);
            const SubMesh& sub = i->mesh->SubMeshes()[i->subMesh];
            device_.DrawMesh(UploadMesh(*i->mesh, device_), sub.firstIndex, sub.indexCount, instances_.data(),
                             static_cast<int>(instances_.size()));
        }
        i = j;
    }
}

}  // namespace nc
