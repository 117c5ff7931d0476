// The component that draws a mesh with its materials.
#pragma once

#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/geometry/Mesh.h"

#include <memory>
#include <vector>

namespace nc {

class Skin;

class MeshRenderer : public Component {
    NC_COMPONENT_BODY(MeshRenderer)
public:
    NC_FIELD(std::shared_ptr<Mesh>, mesh);
    // One per sub-mesh; the last one covers any further sub-meshes. Empty: the mesh file's own.
    NC_FIELD(std::vector<std::shared_ptr<Material>>, materials);
    NC_FIELD(bool, castShadows) = true;
    // Geometry that never moves: the lightmap bake lights it and it takes part in the bake's shadows.
    NC_FIELD(bool, lightmapStatic) = false;
    // Where its baked lighting sits: the scene's lightmap by index (-1: none) and the rectangle of
    // it (scale x, scale y, offset x, offset y) that its lightmap coordinates map into. Set when the
    // scene's bake is applied.
    NC_FIELD(int, lightmapIndex) = -1;
    NC_FIELD(Vec4, lightmapScaleOffset){1.0f, 1.0f, 0.0f, 0.0f};

    // The materials drawn with: its own field, else the mesh file's (shared with every renderer of
    // the mesh), else a plain lit material of its own.
    const std::vector<std::shared_ptr<Material>>& SharedMaterials() const;
    // This renderer's own copy of material i, made on first use, so that changing it leaves others alone.
    Material& GetMaterial(std::size_t index = 0);

    // The mesh's box in world space (empty without a mesh), around its pose when a skin poses it.
    Bounds WorldBounds() const;
    // The enabled Skin beside it that poses its mesh, else null (the mesh is drawn as it is stored).
    const Skin* PosingSkin() const;

private:
    mutable Bounds bounds_;
    mutable std::uint64_t boundsVersion_ = 0;
    mutable const Mesh* boundsMesh_ = nullptr;
    std::vector<bool> owned_;
    mutable std::vector<std::shared_ptr<Material>> fallback_;
};

}  // namespace nc
