// Shaders: what each declares (its material properties) and the compiled variants per feature set.
#pragma once

#include "engine/render/GpuDevice.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nc {

enum class PropertyType { Float, Color, Vector, Matrix, Texture };

struct ShaderProperty {
    std::string name;
    PropertyType type = PropertyType::Float;
    Vec4 defaultValue;  // textures: x = 1 for white, 0 for black, 2 for a flat normal map
};

// A shader that materials can name: "lit", "pbr", "unlit", "mirror", "skybox".
struct ShaderInfo {
    std::string name;
    bool lit = false;
    std::vector<ShaderProperty> properties;
    const ShaderProperty* Find(std::string_view property) const;
};
const ShaderInfo* FindShaderInfo(std::string_view name);
std::vector<std::string> MaterialShaderNames();

// Switches compiled into a variant.
enum ShaderFeature : unsigned {
    kFeatureShadows = 1u << 0,
    kFeatureBloom = 1u << 1,
    kFeatureToneMap = 1u << 2,
    kFeatureVignette = 1u << 3,
    kFeatureGrain = 1u << 4,
    kFeatureBrightness = 1u << 5,
    kFeatureTechnicolor = 1u << 6,
    kFeatureFrost = 1u << 7,
    kFeatureFinal = 1u << 8,     // the output is the window image: encode to sRGB
    kFeatureLightmap = 1u << 9,  // lit: baked irradiance from the renderer's lightmap in place of ambient
    kFeatureCutout = 1u << 10,   // shadow: texels of the caster's material below its cutoff cast none
    kFeatureSkinned = 1u << 11,  // mesh shaders: vertices moved by their joints (the joint palette)
};
// Lit shaders are compiled for a fixed number of per-pixel lights, kept in the bits from here up.
inline constexpr unsigned kPixelLightShift = 12;
inline constexpr unsigned PixelLightFeature(int count) {
    return static_cast<unsigned>(count) << kPixelLightShift;
}

class ShaderProgram {
public:
    GpuProgram gpu;
    int Location(const std::string& uniform);

private:
    friend class ShaderCache;
    GpuDevice* device_ = nullptr;
    std::unordered_map<std::string, int> locations_;
};

class ShaderCache {
public:
    explicit ShaderCache(GpuDevice& device) : device_(device) {}
    // Null when the variant does not compile; the error is logged once.
    ShaderProgram* Get(std::string_view shader, unsigned features);
    // Compiles every variant a frame can need, so that the first frames do not stall (and tests catch
    // errors).
    bool CompileAll(std::string& error);

private:
    GpuDevice& device_;
    std::map<std::pair<std::string, unsigned>, std::unique_ptr<ShaderProgram>> programs_;
};

// The GLSL of one shader for one API: version prelude, feature defines, then the shared source.
bool ComposeShader(std::string_view shader, GraphicsApi api, unsigned features, std::string& vertex,
                   std::string& fragment);

}  // namespace nc
