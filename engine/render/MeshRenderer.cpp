// The mesh renderer component: its materials and world bounds, and registration with the renderer.
#include "engine/render/MeshRenderer.h"

namespace nc {

NC_COMPONENT(MeshRenderer, NC_FIELD(mesh), NC_FIELD(materials), NC_FIELD(castShadows),
             NC_FIELD(lightmapIndex), NC_FIELD(lightmapScaleOffset))

void MeshRenderer::OnEnable() {
    Roster<MeshRenderer>::Join(this);
}
void MeshRenderer::OnDisable() {
    Roster<MeshRenderer>::Leave(this);
}
MeshRenderer::~MeshRenderer() {
    Roster<MeshRenderer>::Leave(this);
}

const std::vector<std::shared_ptr<Material>>& MeshRenderer::SharedMaterials() const {
    static const std::vector<std::shared_ptr<Material>> fallback = {std::make_shared<Material>("lit")};
    if (!materials.empty()) return materials;
    if (mesh && !mesh->Materials().empty()) return mesh->Materials();
    return fallback;
}

Material& MeshRenderer::GetMaterial(std::size_t index) {
    if (materials.empty()) materials = SharedMaterials();
    index = std::min(index, materials.size() - 1);
    owned_.resize(materials.size(), false);
    if (!owned_[index]) {
        materials[index] = materials[index]->Clone();
        owned_[index] = true;
    }
    return *materials[index];
}

Bounds MeshRenderer::WorldBounds() const {
    if (!mesh) return {};
    const std::uint64_t version = GetTransform().Version();
    if (version != boundsVersion_ || boundsMesh_ != mesh.get()) {
        bounds_ = mesh->LocalBounds().Transformed(GetTransform().LocalToWorld());
        boundsVersion_ = version;
        boundsMesh_ = mesh.get();
    }
    return bounds_;
}

}  // namespace nc
