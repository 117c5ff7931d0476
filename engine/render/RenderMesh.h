// What the renderer keeps with a mesh: its copy on the device and the materials made from its file.
#pragma once

#include "engine/geometry/Mesh.h"
#include "engine/render/GpuDevice.h"

#include <memory>
#include <vector>

namespace nc {

class Material;

// The mesh's triangles on the device, uploaded again once its geometry has changed; null for a
// mesh without triangles.
GpuMesh UploadMesh(const Mesh& mesh, GpuDevice& device);

// The materials of the mesh's file, one per sub-mesh, made once and shared by every renderer that
// draws the mesh; empty for meshes that came from no file.
const std::vector<std::shared_ptr<Material>>& FileMaterials(const Mesh& mesh);

}  // namespace nc
