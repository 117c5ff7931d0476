// What the glTF backend reads from a file, in the engine's own types and coordinates.
#pragma once

#include "engine/geometry/Mesh.h"

#include <filesystem>
#include <string>
#include <vector>

namespace nc {

struct GltfMesh {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<SubMesh> subMeshes;
    std::vector<GltfMaterial> materials;  // one per sub-mesh
};

// Files the model refers to must lie beside it or below; the error names the file and the problem.
bool LoadGltf(const std::filesystem::path& file, GltfMesh& out, std::string& error);

}  // namespace nc
