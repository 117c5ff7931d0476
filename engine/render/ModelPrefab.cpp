// glTF models as prefabs: the file's node tree becomes objects with their names and transforms, each
// node that draws a mesh gets a MeshRenderer of that mesh, and a skinned one a Skin of its joints.
#include "engine/core/SceneLoader.h"
#include "engine/geometry/GltfLoader.h"

namespace nc {

namespace {

Json Vector(Vec3 v) {
    return Json::array({v.x, v.y, v.z});
}

Json Matrix(const Mat4& m) {
    return Json(std::vector<float>(std::begin(m.m), std::end(m.m)));
}

// A skinned node's Skin names its joints from the instance's root, so that every instance of the
// model is posed by its own skeleton.
Json SkinOf(const GltfSkin& skin) {
    Json joints = Json::array(), binds = Json::array();
    for (const std::string& joint : skin.joints) joints.push_back("#~/" + joint);
    for (const Mat4& m : skin.inverseBindMatrices) binds.push_back(Matrix(m));
    return {{"type", "Skin"}, {"joints", joints}, {"inverseBindMatrices", binds}};
}

Json ObjectOf(const GltfNode& node, const GltfScene& scene, const std::string& path) {
    Json object = {{"name", node.name},
                   {"position", Vector(node.position)},
                   {"rotation", Vector(node.rotation.EulerAngles())},
                   {"scale", Vector(node.scale)}};
    if (node.mesh >= 0) {
        Json& components = object["components"] = Json::array(
            {{{"type", "MeshRenderer"}, {"mesh", path + "#" + std::to_string(node.mesh)}}});
        if (node.skin >= 0) components.push_back(SkinOf(scene.skins[static_cast<std::size_t>(node.skin)]));
    }
    if (!node.children.empty()) {
        Json& children = object["children"] = Json::array();
        for (const GltfNode& child : node.children) children.push_back(ObjectOf(child, scene, path));
    }
    return object;
}

// The prefab's root is named after the file ("creature" for models/creature.glb); the scene's root
// nodes are its children.
bool ImportModel(const std::filesystem::path& contentRoot, const std::string& path, Json& out,
                 std::string& error) {
    GltfScene scene;
    if (!LoadGltfNodes(contentRoot / path, path, scene, error)) return false;
    GltfNode root;
    root.name = std::filesystem::path(path).stem().string();
    root.children = std::move(scene.roots);
    out = ObjectOf(root, scene, path);
    return true;
}

const bool registered = [] {
    RegisterPrefabImporter(".gltf", ImportModel);
    RegisterPrefabImporter(".glb", ImportModel);
    return true;
}();

}  // namespace

}  // namespace nc
