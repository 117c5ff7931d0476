// glTF models as prefabs: the file's node tree becomes objects with their names and transforms, and
// each node that draws a mesh gets a MeshRenderer of that mesh.
#include "engine/core/SceneLoader.h"
#include "engine/geometry/GltfLoader.h"

namespace nc {

namespace {

Json Vector(Vec3 v) {
    return Json::array({v.x, v.y, v.z});
}

Json ObjectOf(const GltfNode& node, const std::string& path) {
    Json object = {{"name", node.name},
                   {"position", Vector(node.position)},
                   {"rotation", Vector(node.rotation.EulerAngles())},
                   {"scale", Vector(node.scale)}};
    if (node.mesh >= 0)
        object["components"] =
            Json::array({{{"type", "MeshRenderer"}, {"mesh", path + "#" + std::to_string(node.mesh)}}});
    if (!node.children.empty()) {
        Json& children = object["children"] = Json::array();
        for (const GltfNode& child : node.children) children.push_back(ObjectOf(child, path));
    }
    return object;
}

// The prefab's root is named after the file ("creature" for models/creature.glb); the scene's root
// nodes are its children.
bool ImportModel(const std::filesystem::path& contentRoot, const std::string& path, Json& out,
                 std::string& error) {
    std::vector<GltfNode> roots;
    if (!LoadGltfNodes(contentRoot / path, path, roots, error)) return false;
    GltfNode root;
    root.name = std::filesystem::path(path).stem().string();
    root.children = std::move(roots);
    out = ObjectOf(root, path);
    return true;
}

const bool registered = [] {
    RegisterPrefabImporter(".gltf", ImportModel);
    RegisterPrefabImporter(".glb", ImportModel);
    return true;
}();

}  // namespace

}  // namespace nc
