// The material shaders' property declarations and the cache of compiled shader variants.
#include "engine/render/Shader.h"

#include "engine/core/Log.h"

namespace nc {

namespace {

// Each entry here is the engine's side of a material shader: the names must match uniforms in the
// GLSL, and ComposeShader must know the same shader name, or ShaderCache::Get yields null for it.
// The table is const and static, so pointers handed out by FindShaderInfo and Find stay valid
// while the program runs.
const std::vector<ShaderInfo>& Infos() {
    using P = PropertyType;
    const ShaderProperty color{"_Color", P::Color, {1, 1, 1, 1}};
    // White is the neutral default: the shaders multiply the texture by _Color, so without a map
    // the plain colour shows.
    const ShaderProperty mainTex{"_MainTex", P::Texture, {1, 0, 0, 0}};
    // Scale in xy and offset in zw, as the vertex shader applies them; 1, 1, 0, 0 leaves the
    // coordinates as they are.
    const ShaderProperty tiling{"_MainTex_ST", P::Vector, {1, 1, 0, 0}};
    // Zero keeps the mesh's own coordinates, since the vertex shader goes over to world units only
    // above 0.
    const ShaderProperty worldUv{"_WorldUvScale", P::Float, {0, 0, 0, 0}};
    // At 0 no texel is dropped, as the test discards only an alpha strictly below the cutoff.
    const ShaderProperty cutoff{
        "_Cutoff", P::Float, {0, 0, 0, 0}};  // texels less opaque than this are not drawn
    // What the lit surfaces share, followed by each one's own.
    const auto surface = [&](std::initializer_list<ShaderProperty> own) {
        std::vector<ShaderProperty> all = {color,
                                           mainTex,
                                           tiling,
                                           worldUv,
                                           {"_EmissionColor", P::Color, {0, 0, 0, 1}},
                                           {"_EmissionMap", P::Texture, {1, 0, 0, 0}}};
        // The shader's own properties go between the shared six and the cutoff, so "lit" lists 6 +
        // 2 + 1 = 9 and "pbr" 6 + 7 + 1 = 14.
        all.insert(all.end(), own);
        all.push_back(cutoff);
        return all;
    };
    static const std::vector<ShaderInfo> infos = {
        {"lit", true,
         surface(
             {{"_Glossiness", P::Float, {0.3f, 0, 0, 0}}, {"_SpecColor", P::Color, {0.2f, 0.2f, 0.2f, 1}}})},
        {"pbr", true,
         surface({{"_Metallic", P::Float, {1, 0, 0, 0}},
                  {"_Roughness", P::Float, {1, 0, 0, 0}},
                  {"_MetallicGlossMap", P::Texture, {1, 0, 0, 0}},
                  {"_BumpMap", P::Texture, {2, 0, 0, 0}},
                  {"_BumpScale", P::Float, {1, 0, 0, 0}},
                  {"_OcclusionMap", P::Texture, {1, 0, 0, 0}},
                  {"_OcclusionStrength", P::Float, {1, 0, 0, 0}}})},
        {"unlit", false, {color, mainTex, tiling, worldUv}},
        {"mirror",
         false,
         {color,
          mainTex,
          tiling,
          worldUv,
          {"_ReflectionTex", P::Texture, {0, 0, 0, 0}},
          {"_ProjMatrix", P::Matrix, {}},
          {"_ReflectionStrength", P::Float, {1, 0, 0, 0}},
          {"_Vignette", P::Float, {0, 0, 0, 0}}}},
        {"skybox",
         false,
         {{"_SkyColor", P::Color, {0.25f, 0.35f, 0.6f, 1}},
          {"_HorizonColor", P::Color, {0.6f, 0.6f, 0.65f, 1}},
          {"_GroundColor", P::Color, {0.2f, 0.18f, 0.16f, 1}},
          {"_Exposure", P::Float, {1, 0, 0, 0}}}},
    };
    return infos;
}

}  // namespace

const ShaderProperty* ShaderInfo::Find(std::string_view property) const {
    for (const ShaderProperty& p : properties)
        if (p.name == property) return &p;
    return nullptr;
}

// Only shaders that materials can name are found; passes such as "shadow" or "composite" give
// null, though ShaderCache can compile them.
const ShaderInfo* FindShaderInfo(std::string_view name) {
    for (const ShaderInfo& info : Infos())
        if (info.name == name) return &info;
    return nullptr;
}

std::vector<std::string> MaterialShaderNames() {
    std::vector<std::string> names;
    for (const ShaderInfo& info : Infos()) names.push_back(info.name);
    return names;
}

// The device is asked once per name and its answer is kept whatever it is, so a uniform the
// program lacks is not looked up again. Needs device_, which ShaderCache::Get sets.
int ShaderProgram::Location(const std::string& uniform) {
    auto it = locations_.find(uniform);
    if (it != locations_.end()) return it->second;
    const int location = device_->UniformLocation(gpu, uniform.c_str());
    locations_.emplace(uniform, location);
    return location;
}

ShaderProgram* ShaderCache::Get(std::string_view shader, unsigned features) {
    auto key = std::make_pair(std::string(shader), features);
    auto it = programs_.find(key);
    // An entry may hold null: that variant failed before, and it is neither compiled nor logged
    // again.
    if (it != programs_.end()) return it->second ? it->second.get() : nullptr;
    std::string vertex, fragment, error;
    std::unique_ptr<ShaderProgram> program;
    if (!ComposeShader(shader, device_.Api(), features, vertex, fragment)) {
        Log::Error("shader '" + std::string(shader) + "': no such shader");
    } else {
        GpuProgram gpu = device_.CreateProgram(vertex, fragment, error);
        if (!gpu) {
            Log::Error("shader '" + std::string(shader) + "' (features " + std::to_string(features) + ", " +
                       GraphicsApiName(device_.Api()) + "): " + error);
        } else {
            program = std::make_unique<ShaderProgram>();
            program->gpu = gpu;
            program->device_ = &device_;
        }
    }
    // Taken before the move below, which leaves program empty.
    ShaderProgram* result = program.get();
    // Failures are stored too, as null. The map owns the program, so callers must not delete what
    // they get.
    programs_.emplace(std::move(key), std::move(program));
    return result;
}

bool ShaderCache::CompileAll(std::string& error) {
    // Bits 1 to 7, together 254; with kFeatureFinal (256) the composite key is 510.
    const unsigned post = kFeatureBloom | kFeatureToneMap | kFeatureVignette | kFeatureGrain |
                          kFeatureBrightness | kFeatureTechnicolor | kFeatureFrost;
    const std::pair<const char*, unsigned> needed[] = {
        {"lit", 0},
        {"lit", kFeatureShadows | PixelLightFeature(kObjectLightSlots)},
        {"lit", kFeatureLightmap | PixelLightFeature(1)},
        {"pbr", 0},
        {"pbr", kFeatureShadows | PixelLightFeature(kObjectLightSlots)},
        {"pbr", kFeatureLightmap | PixelLightFeature(1)},
        {"unlit", 0},
        {"mirror", 0},
        {"shadow", 0},
        {"shadow", kFeatureCutout},
        {"shadow", kFeatureSkinned},
        {"lit", kFeatureSkinned | kFeatureShadows | PixelLightFeature(kObjectLightSlots)},
        {"pbr", kFeatureSkinned | kFeatureShadows | PixelLightFeature(kObjectLightSlots)},
        {"skybox", 0},
        {"copy", 0},
        {"bloomPrefilter", 0},
        {"bloomDown", 0},
        {"bloomUp", 0},
        {"composite", kFeatureFinal},
        {"composite", post | kFeatureFinal},
        {"composite", post},
        {"sprite", 0},
    };
    // Stops at the first failure and leaves later variants to be compiled when Get is first asked
    // for them. The compiler's own message is in the log, so error only names the shader and the
    // API.
    for (auto [name, features] : needed) {
        if (!Get(name, features)) {
            error = std::string("shader '") + name + "' does not compile on " +
                    GraphicsApiName(device_.Api()) + " (see the log)";
            return false;
        }
    }
    return true;
}

}  // namespace nc
