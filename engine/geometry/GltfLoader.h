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

// A node of the model's default scene, its transform relative to its parent.
struct GltfNode {
    std::string name;  // the file's, or "node N" for an unnamed one; '/' and ':' become '_'
    Vec3 position{};
    Quat rotation{};
    Vec3 scale{1.0f, 1.0f, 1.0f};
    int mesh = -1;  // the file's mesh drawn at this node, -1 for none
    std::vector<GltfNode> children;
};

// Files the model refers to must lie beside it or below; the error names the file and the problem.

// The default scene's node tree, after checking the whole model (nodes, meshes, accessors, skins);
// messages start with `name`: "models/x.glb: skin 0: joint 12 is not a node of the scene".
bool LoadGltfNodes(const std::filesystem::path& file, const std::string& name, std::vector<GltfNode>& roots,
                   std::string& error);
// Every mesh node of the default scene flattened into one mesh, one sub-mesh per primitive.
bool LoadGltf(const std::filesystem::path& file, GltfMesh& out, std::string& error);
// Mesh `mesh` of the file in its own space, as a node that draws it sees it.
bool LoadGltfMesh(const std::filesystem::path& file, int mesh, GltfMesh& out, std::string& error);

}  // namespace nc
