// The renderer's attachment to a mesh: device copy and file materials, freed with the mesh.
#include "engine/render/RenderMesh.h"

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

#include <cassert>
#include <tuple>

namespace nc {

namespace {

struct RenderMesh final : MeshAttachment {
    ~RenderMesh() override { releaser.Release(gpu); }

    GpuMesh gpu;
    GpuReleaser releaser;  // of the device gpu was made on
    std::uint64_t uploaded = 0;
    std::vector<std::shared_ptr<Material>> materials;
    bool materialsMade = false;
};

RenderMesh& AttachmentOf(const Mesh& mesh) {
    if (!mesh.Attachment()) mesh.SetAttachment(std::make_unique<RenderMesh>());
    assert(dynamic_cast<RenderMesh*>(mesh.Attachment()) &&
           "the renderer is the one module that attaches to meshes");
    return static_cast<RenderMesh&>(*mesh.Attachment());
}

// The textures of a model's materials, each picture decoded once for each way it is read, all of them
// side by side on workers.
class ModelTextures {
public:
    std::shared_ptr<Texture2D> Get(const std::optional<GltfImage>& image, bool srgb) {
        if (!image) return nullptr;
        const Key key{image->encoded.get(), srgb, image->repeat, image->linear};
        for (const auto& [k, texture] : made_)
            if (k == key) return texture;
        if (!image->encoded)
            Log::Error(image->name + ": " + image->error + "; drawn in magenta in its place");
        auto texture = Texture2D::DecodeMemory(image->encoded, image->name, srgb);
        texture->SetRepeat(image->repeat);
        texture->SetFilterLinear(image->linear);
        made_.emplace_back(key, texture);
        return texture;
    }

private:
    using Key = std::tuple<const std::string*, bool, bool, bool>;
    std::vector<std::pair<Key, std::shared_ptr<Texture2D>>> made_;
};

// glTF's metallic-roughness material on the pbr shader. Base colour and emission are sRGB pictures,
// as glTF stores them; metal, roughness, normals and occlusion are data, read linear.
std::shared_ptr<Material> MaterialFrom(const GltfMaterial& m, ModelTextures& textures) {
    auto material = std::make_shared<Material>("pbr");
    material->SetColor("_Color", m.baseColor);
    material->SetColor("_EmissionColor", m.emissive);
    material->SetFloat("_Metallic", m.metallic);
    material->SetFloat("_Roughness", m.roughness);
    material->SetFloat("_BumpScale", m.normalScale);
    material->SetFloat("_OcclusionStrength", m.occlusionStrength);
    const std::tuple<const char*, const std::optional<GltfImage>&, bool> maps[] = {
        {"_MainTex", m.baseColorImage, true},
        {"_EmissionMap", m.emissiveImage, true},
        {"_MetallicGlossMap", m.metallicRoughnessImage, false},
        {"_BumpMap", m.normalImage, false},
        {"_OcclusionMap", m.occlusionImage, false},
    };
    for (const auto& [property, image, srgb] : maps)
        if (auto texture = textures.Get(image, srgb)) material->SetTexture(property, texture);
    if (m.alphaMode == GltfAlphaMode::Blend) material->SetBlend(BlendMode::Alpha);
    if (m.alphaMode == GltfAlphaMode::Mask) material->SetFloat("_Cutoff", m.alphaCutoff);
    if (m.doubleSided) material->SetCull(CullMode::None);
    return material;
}

}  // namespace

GpuMesh UploadMesh(const Mesh& mesh, GpuDevice& device) {
    if (mesh.Indices().empty()) return {};
    RenderMesh& r = AttachmentOf(mesh);
    if (!device.Owns(r.gpu) || r.uploaded != mesh.Version()) {
        r.releaser.Release(r.gpu);
        r.releaser = device.Releaser();
        r.gpu = device.CreateMesh(mesh.Vertices(), mesh.Indices(), mesh.JointWeights());
        r.uploaded = mesh.Version();
    }
    return r.gpu;
}

const std::vector<std::shared_ptr<Material>>& FileMaterials(const Mesh& mesh) {
    RenderMesh& r = AttachmentOf(mesh);
    if (r.materialsMade) return r.materials;
    ModelTextures textures;
    for (const GltfMaterial& m : mesh.FileMaterials()) r.materials.push_back(MaterialFrom(m, textures));
    r.materialsMade = true;
    return r.materials;
}

}  // namespace nc
