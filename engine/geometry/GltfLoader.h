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
    std::vector<SkinWeights> skin;        // one per vertex when every primitive has joints and weights
};

// A node of the model's default scene, its transform relative to its parent.
struct GltfNode {
    std::string name;  // the file's, or "node N" for an unnamed one; '/' and ':' become '_'
    Vec3 position{};
    Quat rotation{};
    Vec3 scale{1.0f, 1.0f, 1.0f};
    int mesh = -1;  // the file's mesh drawn at this node, -1 for none
    int skin = -1;  // the skin that poses that mesh, -1 for none
    std::vector<GltfNode> children;
};

// The joints that pose a skinned mesh and, for each, the matrix from the mesh's space to the joint's
// in the bind pose.
struct GltfSkin {
    std::vector<std::string> joints;  // paths below the model's root object, as GltfChannel::path
    std::vector<Mat4> inverseBindMatrices;
};

struct GltfScene {
    std::vector<GltfNode> roots;
    std::vector<GltfSkin> skins;  // by the file's skin index
};

// One animated property of a node, keyed in seconds, in the engine's world.
struct GltfChannel {
    enum class Property { Translation, Rotation, Scale };
    std::string path;  // the node below the model's root object: "Armature/Hips/Spine"
    Property property = Property::Translation;
    bool step = false;         // each value holds until the next key; else values run straight between keys
    std::vector<float> times;  // cubic splines arrive sampled as straight pieces
    std::vector<Vec4> values;  // xyz, or a rotation's quaternion
};

// Files the model refers to must lie beside it or below; the error names the file and the problem.

// The default scene's node tree and its skins, after checking the whole model (nodes, meshes, accessors, skins);
// messages start with `name`: "models/x.glb: skin 0: joint 12 is not a node of the scene".
bool LoadGltfNodes(const std::filesystem::path& file, const std::string& name, GltfScene& out,
                   std::string& error);
// The file's animation called `animation`; messages start with `name`.
bool LoadGltfAnimation(const std::filesystem::path& file, const std::string& name,
                       const std::string& animation, std::vector<GltfChannel>& out, std::string& error);
// Every mesh node of the default scene flattened into one mesh, one sub-mesh per primitive.
bool LoadGltf(const std::filesystem::path& file, GltfMesh& out, std::string& error);
// Mesh `mesh` of the file in its own space, as a node that draws it sees it.
bool LoadGltfMesh(const std::filesystem::path& file, int mesh, GltfMesh& out, std::string& error);

}  // namespace nc
