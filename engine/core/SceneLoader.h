// Scene files: parsed and checked (safe on a worker thread), then made into a Scene on the main thread.
#pragma once

#include "engine/core/TypeRegistry.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace nc {

class EngineContext;
class Scene;

struct ComponentData {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    std::string place;    // "object ...: component ...", for errors at link time
    std::string pointer;  // where it stands in the scene file, as a JSON pointer
    std::vector<std::pair<const FieldInfo*, Apply<Component>>> fields;
};

struct ObjectData {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{};
    Quat rotation{};
    Vec3 scale{1.0f, 1.0f, 1.0f};
    std::vector<ComponentData> components;
    std::vector<ObjectData> children;
};

struct SceneData {
    std::string file;  // as given, for messages
    std::string name;
    int buildIndex = -1;
    std::vector<ObjectData> objects;
    std::shared_ptr<const JsonDocument> source;  // the file's text, for the place of a link error
};

// Links resolve against a scene's objects by path.
class SceneLinks : public LinkResolver {
public:
    explicit SceneLinks(const Scene& scene) : scene_(scene) {}
    SceneObject* FindObject(std::string_view path) const override;

private:
    const Scene& scene_;
};

struct LoadLimits {
    std::size_t maxFileBytes = 16u << 20;
    int maxDepth = 64;
};

// Parses a scene file relative to the content root. Errors are "file:line:column: object: component:
// field: what"; inside a prefab the place is the prefab instance's.
// `progress` (0..1) is advanced as objects are read.
bool ParseSceneFile(const std::filesystem::path& contentRoot, const std::string& file, SceneData& out,
                    std::string& error, std::atomic<float>* progress = nullptr,
                    const LoadLimits& limits = {});
// Parses scene JSON given as text (tests, tools); `file` is only used in messages.
bool ParseSceneText(const std::filesystem::path& contentRoot, const std::string& file,
                    const std::string& text, SceneData& out, std::string& error,
                    std::atomic<float>* progress = nullptr, const LoadLimits& limits = {});
// Makes the scene: objects, then links. OnCreate runs in scene order when the scene's EndLoad() is
// called, so that a caller can first end the scene it replaces.
std::unique_ptr<Scene> InstantiateScene(EngineContext& context, const SceneData& data, std::string& error);

// A prefab file of another format (a model) read as the tree of objects a prefab JSON file holds, so
// that instances place it, override its children by path and link to its nodes the same way. The
// module that reads the format registers it by extension (".glb") when the program starts.
using PrefabImporter = bool (*)(const std::filesystem::path& contentRoot, const std::string& path, Json& out,
                                std::string& error);
void RegisterPrefabImporter(const std::string& extension, PrefabImporter importer);

}  // namespace nc
