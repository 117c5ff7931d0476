// The mesh renderer component: its materials and world bounds, and registration with the renderer.
#include "engine/render/MeshRenderer.h"

#include "engine/core/Register.h"
#include "engine/render/RenderCodecs.h"
#include "engine/render/RenderMesh.h"
#include "engine/render/Skin.h"

namespace nc {

// Chooses a renderer's materials and caches its world box. SharedMaterials falls back from the
// component's list to the mesh's and then to one lit default, so its result is never empty;
// GetMaterial relies on that when it copies the list and clones an entry.
NC_COMPONENT(MeshRenderer)

const std::vector<std::shared_ptr<Material>>& MeshRenderer::SharedMaterials() const {
    if (!materials.empty()) return materials;
    if (mesh && !FileMaterials(*mesh).empty()) return FileMaterials(*mesh);
    // Its own, not one for the process: code that changes it (a flicker) changes this renderer only.
    if (fallback_.empty()) fallback_ = {std::make_shared<Material>("lit")};
    return fallback_;
}

Material& MeshRenderer::GetMaterial(std::size_t index) {
    if (materials.empty()) materials = SharedMaterials();
    // An index past the end means the last material.
    index = std::min(index, materials.size() - 1);
    owned_.resize(materials.size(), false);
    if (!owned_[index]) {
        materials[index] = materials[index]->Clone();
        owned_[index] = true;
    }
    return *materials[index];
}

const Skin* MeshRenderer::PosingSkin() const {
    if (!mesh || mesh->Skin().empty()) return nullptr;
    const Skin* skin = Owner().GetComponent<Skin>();
    return skin && skin->IsActiveAndEnabled() && skin->Poses(*mesh) ? skin : nullptr;
}

Bounds MeshRenderer::WorldBounds() const {
    if (!mesh) return {};
    if (const Skin* skin = PosingSkin()) return skin->WorldBounds(*mesh);
    const std::uint64_t version = GetTransform().Version();
    if (version != boundsVersion_ || boundsMesh_ != mesh.get()) {
        bounds_ = mesh->LocalBounds().Transformed(GetTransform().LocalToWorld());
        boundsVersion_ = version;
        boundsMesh_ = mesh.get();
    }
    return bounds_;
}

}  // namespace nc
