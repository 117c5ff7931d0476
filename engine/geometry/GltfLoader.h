// What the glTF backend reads from a file, in the engine's own types and coordinates.
#pragma once

#include "engine/render/GpuDevice.h"
#include "engine/image/Image.h"
#include "engine/geometry/Mesh.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nc {

struct GltfMaterial {
    Color baseColor = Color::White();
    std::optional<Image> baseColorImage;
    Color emissive = Color::Black();
    std::optional<Image> emissiveImage;
    bool alphaBlend = false;
    bool doubleSided = false;
};

struct GltfMesh {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<SubMesh> subMeshes;
    std::vector<GltfMaterial> materials;  // one per sub-mesh
};

// Files the model refers to must lie beside it or below; the error names the file and the problem.
bool LoadGltf(const std::filesystem::path& file, GltfMesh& out, std::string& error);

}  // namespace nc
