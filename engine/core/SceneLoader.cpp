// Reads scene and prefab files into checked scene data, and makes scenes from it.
#include "engine/core/SceneLoader.h"

#include "engine/core/Scene.h"

#include <fstream>
#include <map>
#include <sstream>

namespace nc {

namespace {

constexpr int kMaxPrefabDepth = 8;

const char* const kObjectKeys[] = {"name",  "tag",        "layer",    "active", "position", "rotation",
                                   "scale", "components", "children", "prefab", "overrides"};

// Line and column of a byte offset, for syntax errors.
std::string LineColumn(const std::string& text, std::size_t offset) {
    int line = 1, column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Deepest nesting of brackets outside strings; checked before parsing so that a hostile file cannot
// exhaust the stack.
int NestingDepth(const std::string& text) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

bool ReadText(const std::filesystem::path& file, const LoadLimits& limits, std::string& text,
              std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open file";
        return false;
    }
    in.seekg(0, std::ios::end);
    const auto size = static_cast<std::size_t>(in.tellg());
    if (size > limits.maxFileBytes) {
        error = "file is " + std::to_string(size) + " bytes, over the limit of " +
                std::to_string(limits.maxFileBytes);
        return false;
    }
    in.seekg(0);
    text.resize(size);
    in.read(text.data(), static_cast<std::streamsize>(size));
    return true;
}

bool ParseJson(const std::string& text, const LoadLimits& limits, Json& out, std::string& error) {
    if (text.size() > limits.maxFileBytes) {
        error = "file is over the limit of " + std::to_string(limits.maxFileBytes) + " bytes";
        return false;
    }
    if (NestingDepth(text) > limits.maxDepth) {
        error = "nesting is deeper than " + std::to_string(limits.maxDepth) + " levels";
        return false;
    }
    try {
        out = Json::parse(text);
    } catch (const Json::parse_error& e) {
        error = LineColumn(text, e.byte == 0 ? 0 : e.byte - 1) + ": syntax error: " + e.what();
        return false;
    }
    return true;
}

class Parser {
public:
    Parser(const std::filesystem::path& root, const LoadLimits& limits, std::atomic<float>* progress)
        : limits_(limits), progress_(progress) {
        ctx_.contentRoot = root;
    }

    bool ParseScene(const Json& doc, SceneData& out, std::string& error) {
        if (!doc.is_object()) return Fail("top level: expected an object with \"objects\"", error);
        for (const auto& [key, value] : doc.items())
            if (key != "name" && key != "objects") return Fail("top level: unknown key '" + key + "'", error);
        if (doc.contains("name")) {
            if (!doc["name"].is_string()) return Fail("top level: field name: expected a string", error);
            out.name = doc["name"].get<std::string>();
        }
        if (!doc.contains("objects") || !doc["objects"].is_array())
            return Fail("top level: field objects: expected an array", error);
        total_ = CountObjects(doc["objects"]);
        for (const Json& o : doc["objects"]) {
            ObjectData data;
            if (!ParseObject(o, "", 0, data, error)) return false;
            out.objects.push_back(std::move(data));
        }
        return true;
    }

private:
    static std::size_t CountObjects(const Json& list) {
        std::size_t n = 0;
        if (!list.is_array()) return n;
        for (const Json& o : list)
            n += 1 + (o.is_object() && o.contains("children") ? CountObjects(o["children"]) : 0);
        return n;
    }

    static bool Fail(const std::string& message, std::string& error) {
        error = message;
        return false;
    }

    void Advance() {
        ++done_;
        if (progress_ && total_ > 0)
            progress_->store(std::min(1.0f, static_cast<float>(done_) / static_cast<float>(total_)));
    }

    // Copies a prefab in place, with the instance's own keys and overrides applied.
    bool ExpandPrefab(const Json& instance, const std::string& place, int prefabDepth, Json& expanded,
                      std::string& error) {
        if (prefabDepth >= kMaxPrefabDepth)
            return Fail(
                place + ": prefabs nest deeper than " + std::to_string(kMaxPrefabDepth) + " (a cycle?)",
                error);
        if (!instance["prefab"].is_string())
            return Fail(place + ": field prefab: expected a path string", error);
        const std::string path = instance["prefab"].get<std::string>();
        std::string why;
        if (!IsSafeAssetPath(path, why)) return Fail(place + ": field prefab: " + why, error);
        if (!ReadPrefab(path, expanded, why)) return Fail(place + ": prefab " + path + ": " + why, error);
        if (!expanded.is_object()) return Fail(place + ": prefab " + path + ": expected one object", error);
        for (const auto& [key, value] : instance.items())
            if (key != "prefab" && key != "overrides") expanded[key] = value;
        if (!instance.contains("overrides")) return true;
        const Json& overrides = instance["overrides"];
        if (!overrides.is_object()) return Fail(place + ": field overrides: expected an object", error);
        for (const auto& [key, fields] : overrides.items()) {
            const std::string where = place + ": override '" + key + "'";
            if (!fields.is_object()) return Fail(where + ": expected an object of fields", error);
            const std::size_t colon = key.rfind(':');
            const std::string childPath = key.substr(0, colon);
            Json* target = &expanded;
            std::stringstream parts(childPath);
            for (std::string part; std::getline(parts, part, '/');) {
                if (part.empty()) continue;
                Json* next = nullptr;
                if (target->contains("children"))
                    for (Json& child : (*target)["children"])
                        if (child.is_object() && child.value("name", "") == part) next = &child;
                if (!next) return Fail(where + ": no child '" + part + "' in prefab " + path, error);
                target = next;
            }
            if (colon == std::string::npos) {
                for (const auto& [field, value] : fields.items()) (*target)[field] = value;
                continue;
            }
            const std::string typeName = key.substr(colon + 1);
            Json* component = nullptr;
            if (target->contains("components"))
                for (Json& c : (*target)["components"])
                    if (c.is_object() && c.value("type", "") == typeName) {
                        component = &c;
                        break;
                    }
            if (!component)
                return Fail(where + ": no component " + typeName + " there in prefab " + path, error);
            for (const auto& [field, value] : fields.items()) (*component)[field] = value;
        }
        return true;
    }

    // A level repeats a few prefabs hundreds of times: each file is read and parsed once a scene.
    bool ReadPrefab(const std::string& path, Json& out, std::string& why) {
        auto it = prefabs_.find(path);
        if (it == prefabs_.end()) {
            std::string text;
            Json parsed;
            if (!ReadText(ctx_.contentRoot / path, limits_, text, why) || !ParseJson(text, limits_, parsed, why))
                return false;
            it = prefabs_.emplace(path, std::move(parsed)).first;
        }
        out = it->second;
        return true;
    }

    // Links inside a prefab name its root as "#~": "#~/Head" is the Head child of this instance.
    static void RootLinks(Json& j, const std::string& rootPath) {
        if (j.is_string()) {
            const std::string& s = j.get_ref<const std::string&>();
            if (s.rfind("#~", 0) == 0) j = "#" + rootPath + s.substr(2);
        } else if (j.is_structured()) {
            for (Json& item : j) RootLinks(item, rootPath);
        }
    }

    bool ParseObject(const Json& in, const std::string& parentPath, int prefabDepth, ObjectData& out,
                     std::string& error) {
        const std::string fallbackPlace =
            "object " + (parentPath.empty() ? std::string("at top level") : "under " + parentPath);
        if (!in.is_object()) return Fail(fallbackPlace + ": expected an object", error);
        if (in.contains("prefab")) {
            Json expanded;
            if (!ExpandPrefab(in, fallbackPlace, prefabDepth, expanded, error)) return false;
            if (expanded.contains("name") && expanded["name"].is_string()) {
                const std::string name = expanded["name"].get<std::string>();
                RootLinks(expanded, parentPath.empty() ? name : parentPath + "/" + name);
            }
            return ParseObject(expanded, parentPath, prefabDepth + 1, out, error);
        }
        if (!in.contains("name") || !in["name"].is_string() || in["name"].get<std::string>().empty())
            return Fail(fallbackPlace + ": field name: expected a non-empty string", error);
        out.name = in["name"].get<std::string>();
        if (out.name.find('/') != std::string::npos)
            return Fail(fallbackPlace + ": field name: '/' is not allowed in a name", error);
        const std::string path = parentPath.empty() ? out.name : parentPath + "/" + out.name;
        const std::string place = "object " + path;
        for (const auto& [key, value] : in.items())
            if (std::find(std::begin(kObjectKeys), std::end(kObjectKeys), key) == std::end(kObjectKeys))
                return Fail(place + ": unknown key '" + key + "'", error);

        std::string why;
        auto read = [&](const char* key, auto& value) {
            if (!in.contains(key)) return true;
            using V = std::remove_reference_t<decltype(value)>;
            if (Codec<V>::Read(in[key], value, ctx_, why)) return true;
            error = place + ": field " + key + ": " + why;
            return false;
        };
        if (!read("tag", out.tag) || !read("layer", out.layer) || !read("active", out.active) ||
            !read("position", out.position) || !read("rotation", out.rotation) || !read("scale", out.scale))
            return false;
        Advance();

        if (in.contains("components")) {
            if (!in["components"].is_array())
                return Fail(place + ": field components: expected an array", error);
            for (const Json& c : in["components"])
                if (!ParseComponent(c, place, out, error)) return false;
        }
        if (in.contains("children")) {
            if (!in["children"].is_array()) return Fail(place + ": field children: expected an array", error);
            for (const Json& c : in["children"]) {
                ObjectData child;
                if (!ParseObject(c, path, prefabDepth, child, error)) return false;
                out.children.push_back(std::move(child));
            }
        }
        return true;
    }

    bool ParseComponent(const Json& in, const std::string& place, ObjectData& out, std::string& error) {
        if (!in.is_object() || !in.contains("type") || !in["type"].is_string())
            return Fail(place + ": component: expected an object with a \"type\"", error);
        const std::string typeName = in["type"].get<std::string>();
        ComponentData data;
        data.type = Registry::FindType(typeName);
        data.place = place + ": component " + typeName;
        if (!data.type) return Fail(place + ": unknown component type '" + typeName + "'", error);
        if (!data.type->create) return Fail(data.place + ": this type cannot be made from data", error);
        if (in.contains("enabled")) {
            if (!in["enabled"].is_boolean())
                return Fail(data.place + ": field enabled: expected true or false", error);
            data.enabled = in["enabled"].get<bool>();
        }
        for (const auto& [key, value] : in.items()) {
            if (key == "type" || key == "enabled") continue;
            const FieldInfo* field = data.type->FindField(key);
            if (!field)
                return Fail(data.place + ": field " + key + ": " + typeName + " has no such field", error);
            Apply<Component> apply;
            std::string why;
            if (!field->parse(value, apply, ctx_, why))
                return Fail(data.place + ": field " + key + ": " + why, error);
            data.fields.emplace_back(field, std::move(apply));
        }
        out.components.push_back(std::move(data));
        return true;
    }

    ParseContext ctx_;
    LoadLimits limits_;
    std::atomic<float>* progress_ = nullptr;
    std::size_t total_ = 0;
    std::size_t done_ = 0;
    std::map<std::string, Json> prefabs_;
};

}  // namespace

SceneObject* SceneLinks::FindObject(std::string_view path) const {
    return scene_.Find(path);
}

bool ParseSceneText(const std::filesystem::path& contentRoot, const std::string& file,
                    const std::string& text, SceneData& out, std::string& error, std::atomic<float>* progress,
                    const LoadLimits& limits) {
    out.file = file;
    Json doc;
    std::string why;
    if (!ParseJson(text, limits, doc, why) ||
        !Parser(contentRoot, limits, progress).ParseScene(doc, out, why)) {
        error = "scene " + file + ": " + why;
        return false;
    }
    if (progress) progress->store(1.0f);
    return true;
}

bool ParseSceneFile(const std::filesystem::path& contentRoot, const std::string& file, SceneData& out,
                    std::string& error, std::atomic<float>* progress, const LoadLimits& limits) {
    std::string text, why;
    if (!IsSafeAssetPath(file, why) || !ReadText(contentRoot / file, limits, text, why)) {
        error = "scene " + file + ": " + why;
        return false;
    }
    return ParseSceneText(contentRoot, file, text, out, error, progress, limits);
}

namespace {

struct Built {
    SceneObject* object;
    const ObjectData* data;
};

void Build(Scene& scene, const ObjectData& data, SceneObject* parent, std::vector<Built>& built) {
    SceneObject* o = scene.CreateObject(data.name, parent);
    o->SetTag(data.tag);
    o->SetLayer(data.layer);
    Transform& t = o->GetTransform();
    t.SetLocalPosition(data.position);
    t.SetLocalRotation(data.rotation);
    t.SetLocalScale(data.scale);
    for (const ComponentData& c : data.components) o->AddComponent(*c.type)->SetEnabled(c.enabled);
    built.push_back({o, &data});
    for (const ObjectData& child : data.children) Build(scene, child, o, built);
}

}  // namespace

std::unique_ptr<Scene> InstantiateScene(const SceneData& data, std::string& error) {
    auto scene = std::make_unique<Scene>(data.name, data.buildIndex);
    scene->BeginLoad();
    std::vector<Built> built;
    for (const ObjectData& o : data.objects) Build(*scene, o, nullptr, built);
    // Active flags settle before any component hears of them.
    for (const Built& b : built) {
        SceneObject* parent = b.object->Parent();
        b.object->activeSelf_ = b.data->active;
        b.object->activeInHierarchy_ = b.data->active && (!parent || parent->activeInHierarchy_);
    }
    const SceneLinks links(*scene);
    for (const Built& b : built) {
        const auto& components = b.object->Components();
        for (std::size_t i = 0; i < b.data->components.size(); ++i) {
            const ComponentData& c = b.data->components[i];
            for (const auto& [field, apply] : c.fields) {
                std::string why;
                if (!apply(*components[i], links, why)) {
                    error = "scene " + data.file + ": " + c.place + ": field " + field->name + ": " + why;
                    return nullptr;
                }
            }
        }
    }
    return scene;
}

}  // namespace nc
