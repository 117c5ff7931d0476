// Baked lighting: the lightmap coordinates of static renderers, the record of a scene's bake, the
// hash of what a bake depends on, and applying a bake to a loaded scene.
#pragma once

#include "engine/core/Describe.h"
#include "engine/core/Math.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace nc {

class Light;
class Mesh;
class MeshRenderer;
class Scene;

// Lightmaps hold irradiance as the sRGB encoding of irradiance / kLightmapRange (the lit shader
// multiplies it back), so dark corners keep their steps fine and bright ones up to 4 still fit.
inline constexpr float kLightmapRange = 4.0f;
// Texels around every chart, filled from its edge, so that filtering never reads a neighbour.
inline constexpr int kLightmapGutter = 2;

// A mesh as drawn at one scale, with lightmap coordinates: every flat patch of connected triangles
// is a chart, laid out at `texelsPerMetre` with a gutter; the charts fill one rectangle of
// `width` x `height` texels, and uv2 runs 0..1 over it. The same inputs give the same bits, so the
// bake tool and the game share the coordinates without storing them.
struct LightmapUnwrap {
    std::shared_ptr<Mesh> mesh;
    int width = 0;
    int height = 0;
};
LightmapUnwrap UnwrapForLightmap(const Mesh& mesh, Vec3 scale, float texelsPerMetre);

// What the bake tool writes beside the atlases (content/lightmaps/NAME.json).
struct LightmapRecord {
    NC_RECORD(LightmapRecord)
    struct Entry {
        NC_RECORD(Entry)
        NC_REQUIRED(std::string, path);  // of the renderer's object in the scene
        NC_REQUIRED(int, index) = -1;    // of its atlas
        NC_REQUIRED(Vec4, scaleOffset){1.0f, 1.0f, 0.0f, 0.0f};
    };
    NC_REQUIRED(std::string, inputHash);
    NC_REQUIRED(float, texelsPerMetre) = 0.0f;
    NC_REQUIRED(std::vector<std::string>, atlases);  // PNG paths relative to the content folder
    NC_REQUIRED(std::vector<Entry>, renderers);

    bool Validate(SchemaReader& reader, const JsonPath& at) const;
    // `name` is how errors call the file ("file:line:column: what (expected ...)").
    bool Read(const std::filesystem::path& file, const std::string& name, std::string& error);
    std::string Write() const;
};

// The renderers a bake lights (active, static, with a mesh) and the lights it holds (active, not
// realtime), in scene order.
std::vector<MeshRenderer*> LightmapStaticRenderers(Scene& scene);
std::vector<Light*> LightmapBakedLights(Scene& scene);
// The texel density the scene asks for (its RenderSettings), 0 when it has no bake.
float LightmapTexelsPerMetre(Scene& scene);

// A hash of everything the bake of the scene depends on: the static renderers (where, their
// geometry and colours), the baked lights, the ambient light and the texel density. Objects that
// are not static, and realtime lights, do not count, so adding them never makes a bake stale.
std::string LightmapInputHash(Scene& scene);

// Applies the scene's bake (RenderSettings.lightmaps): loads the atlases, gives each recorded
// renderer its index, rectangle and a mesh with lightmap coordinates, and records the baked
// intensity of each baked light. A missing, damaged or stale record is logged and leaves the scene
// lit at run time. Returns whether the bake is applied.
bool ApplyLightmaps(Scene& scene, const std::filesystem::path& contentRoot);

}  // namespace nc
