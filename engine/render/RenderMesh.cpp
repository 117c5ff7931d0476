// The renderer's attachment to a mesh: device copy and file materials, freed with the mesh.
#include "engine/render/RenderMesh.h"

#include "engine/render/Material.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cassert>

namespace nc {

namespace {

// Keeps a mesh's device copy and the materials built from its file in an attachment that hangs on
// the mesh itself. UploadMesh and FileMaterials both reach it through AttachmentOf, which makes it
// on first use, and each fills its own part on demand. The device copy is checked against the
// mesh's version at each call, while the materials are built once and then handed out as they are.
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

// Colour pictures (base colour, emission) are sRGB, as glTF stores them.
std::shared_ptr<Texture2D> TextureFrom(const std::optional<GltfImage>& image) {
    if (!image) return nullptr;
    auto texture = std::make_shared<Texture2D>(image->image);
    texture->SetRepeat(image->repeat);
    texture->SetFilterLinear(image->linear);
    return texture;
}

// The lit shader's highlights from glTF's metal and roughness: metals reflect their own colour,
// other surfaces a faint white.
void SetSurface(Material& material, const GltfMaterial& m) {
    const float dielectric = 0.04f;
    const float metal = std::clamp(m.metallic, 0.0f, 1.0f);
    // A straight blend from 0.04 at metal 0 to the base colour at metal 1: a channel of 0.8 with
    // metal 0.5 gives 0.04 + 0.76 * 0.5 = 0.42.
    auto mix = [&](float c) { return dielectric + (c - dielectric) * metal; };
    material.SetColor("_SpecColor", {mix(m.baseColor.r), mix(m.baseColor.g), mix(m.baseColor.b), 1.0f});
    material.SetFloat("_Glossiness", 1.0f - std::clamp(m.roughness, 0.0f, 1.0f));
}

}  // namespace

GpuMesh UploadMesh(const Mesh& mesh, GpuDevice& device) {
    if (mesh.Indices().empty()) return {};
    RenderMesh& r = AttachmentOf(mesh);
    if (!device.Owns(r.gpu) || r.uploaded != mesh.Version()) {
        // The old copy goes back through the releaser of the device it came from, so this must run
        // before the next line replaces that releaser.
        r.releaser.Release(r.gpu);
        r.releaser = device.Releaser();
        r.gpu = device.CreateMesh(mesh.Vertices(), mesh.Indices(), mesh.Skin());
        r.uploaded = mesh.Version();
    }
    return r.gpu;
}

const std::vector<std::shared_ptr<Material>>& FileMaterials(const Mesh& mesh) {
    RenderMesh& r = AttachmentOf(mesh);
    // Later calls return the same list, so file materials changed on the mesh after the first call
    // are not picked up.
    if (r.materialsMade) return r.materials;
    for (const GltfMaterial& m : mesh.FileMaterials()) {
        auto material = std::make_shared<Material>("lit");
        material->SetColor("_Color", m.baseColor);
        if (auto t = TextureFrom(m.baseColorImage)) material->SetTexture("_MainTex", t);
        material->SetColor("_EmissionColor", m.emissive);
        if (auto t = TextureFrom(m.emissiveImage)) material->SetTexture("_EmissionMap", t);
        SetSurface(*material, m);
        if (m.alphaMode == GltfAlphaMode::Blend) material->SetBlend(BlendMode::Alpha);
        if (m.alphaMode == GltfAlphaMode::Mask) material->SetFloat("_Cutoff", m.alphaCutoff);
        if (m.doubleSided) material->SetCull(CullMode::None);
        r.materials.push_back(material);
    }
    r.materialsMade = true;
    return r.materials;
}

}  // namespace nc
