// Reads scene and prefab files into checked scene data, and makes scenes from it.
#include "engine/core/SceneLoader.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Schema.h"

#include <map>
#include <set>
#include <sstream>

namespace nc {

namespace {

// Expansions at depths 0 to 7 are allowed and one at depth 8 fails, which ends a prefab that
// contains itself.
constexpr int kMaxPrefabDepth = 8;

// Filled by static initialisers before main, read-only afterwards.
std::map<std::string, PrefabImporter>& PrefabImporters() {
    // A function-local static exists from its first use, so importers can register from any source
    // file's initialisers, whichever runs first.
    static std::map<std::string, PrefabImporter> importers;
    return importers;
}

PrefabImporter FindPrefabImporter(const std::string& path) {
    // The key is the extension with its dot, spelled as in the path. Null means no importer is
    // registered, and ReadPrefab then reads the file as JSON.
    const auto it = PrefabImporters().find(std::filesystem::path(path).extension().string());
    return it == PrefabImporters().end() ? nullptr : it->second;
}

const char* const kObjectKeys[] = {"name",  "tag",        "layer",    "active", "position", "rotation",
                                   "scale", "components", "children", "prefab", "overrides"};

// Where in the scene file a value stands. Inside a prefab the place stays at the instance (a fixed
// path), since the prefab's own values are not in this file's text.
using Where = JsonPath;

std::string KeyList() {
    std::string list;
    for (const char* key : kObjectKeys) list.append(list.empty() ? "" : ", ").append(key);
    return list;
}

class Parser {
public:
    // Keeps a reference to doc, and ctx_ points at shared_ in this same object: the document must
    // outlive the Parser, and a copied Parser would still use the first one's shared values.
    Parser(const JsonDocument& doc, const std::filesystem::path& root, const LoadLimits& limits,
           std::atomic<float>* progress)
        : doc_(doc), limits_(limits), progress_(progress) {
        ctx_.contentRoot = root;
        ctx_.shared = &shared_;
    }

    // Stops at the first error, with the objects parsed before it already in out, so out is
    // incomplete after false.
    bool ParseScene(SceneData& out, std::string& error) {
        const Json& doc = doc_.Root();
        const Where top;
        if (!doc.is_object()) return Unexpected(top, doc, "top level", "an object with \"objects\"", error);
        for (const auto& [key, value] : doc.items())
            if (key != "name" && key != "objects")
                return Fail(top / key, ErrorText("top level: unknown key '" + key + "'", "name or objects"),
                            error);
        if (doc.contains("name")) {
            if (!doc["name"].is_string())
                return Unexpected(top / "name", doc["name"], "top level: field name", "a string", error);
            out.name = doc["name"].get<std::string>();
        }
        if (!doc.contains("objects"))
            return Fail(top, ErrorText("top level: missing key 'objects'", "an object with \"objects\""),
                        error);
        if (!doc["objects"].is_array())
            return Unexpected(top / "objects", doc["objects"], "top level: field objects", "a list", error);
        total_ = CountObjects(doc["objects"]);
        for (std::size_t i = 0; i < doc["objects"].size(); ++i) {
            ObjectData data;
            if (!ParseObject(doc["objects"][i], top / "objects" / i, "", 0, data, error)) return false;
            out.objects.push_back(std::move(data));
        }
        return true;
    }

private:
    // Counts the objects written in the scene file itself: two roots, one of them with three
    // children, give 5. A prefab instance counts as one plus the children it lists itself, since
    // the prefab has not been read yet. A children value that is no list adds nothing here and is
    // reported by ParseObject.
    static std::size_t CountObjects(const Json& list) {
        std::size_t n = 0;
        if (!list.is_array()) return n;
        for (const Json& o : list)
            n += 1 + (o.is_object() && o.contains("children") ? CountObjects(o["children"]) : 0);
        return n;
    }

    // `message` is "place in the scene: what (expected ...)".
    bool Fail(const Where& where, const std::string& message, std::string& error) const {
        // The result is false in every case, so that callers can report and leave in one
        // statement.
        error = doc_.Place(where.At()) + ": " + message;
        return false;
    }
    bool Unexpected(const Where& where, const Json& value, const std::string& place,
                    std::string_view expected, std::string& error) const {
        return Fail(where, place + ": " + ErrorText("got " + DescribeValue(value), expected), error);
    }

    void Advance() {
        // Objects that come out of prefabs are counted here but not in total_, so done_ can pass
        // it and the clamp keeps the fraction at 1. With a total of 4, the third object stores
        // 0.75.
        ++done_;
        if (progress_ && total_ > 0)
            progress_->store(std::min(1.0f, static_cast<float>(done_) / static_cast<float>(total_)));
    }

    // Copies a prefab in place, with the instance's own keys and overrides applied.
    bool ExpandPrefab(const Json& instance, const Where& where, const std::string& place, int prefabDepth,
                      Json& expanded, std::string& error) {
        if (prefabDepth >= kMaxPrefabDepth)
            return Fail(
                where,
                place + ": " +
                    ErrorText("prefabs nest deeper than " + std::to_string(kMaxPrefabDepth) + " (a cycle?)",
                              "prefabs that do not contain themselves"),
                error);
        if (!instance["prefab"].is_string())
            return Unexpected(where / "prefab", instance["prefab"], place + ": field prefab", "a path string",
                              error);
        const std::string path = instance["prefab"].get<std::string>();
        std::string why;
        if (!IsSafeAssetPath(path, why))
            return Fail(where / "prefab", place + ": field prefab: " + why, error);
        // A prefab that cannot be read fails the whole scene, unless its extension has an
        // importer: then only this instance is emptied.
        if (!ReadPrefab(path, expanded, why)) {
            if (!FindPrefabImporter(path)) return Fail(where / "prefab", place + ": prefab " + why, error);
            LeaveOutModel(instance, where, place, path, why, expanded);
            return true;
        }
        if (!expanded.is_object())
            return Unexpected(where, expanded, place + ": prefab " + path, "one object", error);
        // The instance's own keys go in before its overrides, so an override wins over them and
        // can also reach components and children the instance adds.
        for (const auto& [key, value] : instance.items())
            if (key != "prefab" && key != "overrides") SetObjectKey(expanded, key, value);
        if (!instance.contains("overrides")) return true;
        const Json& overrides = instance["overrides"];
        if (!overrides.is_object())
            return Unexpected(where / "overrides", overrides, place + ": field overrides", "an object",
                              error);
        // A key is a child path, then optionally a colon and a component type. "Body/Arm" sets
        // keys of the Arm object, "Body/Arm:Light" sets fields of its Light component, and
        // ":Light" has an empty path and so means the prefab's root.
        for (const auto& [key, fields] : overrides.items()) {
            const Where overridesAt = where / "overrides";
            const Where at = overridesAt / key;
            const std::string override = place + ": override '" + key + "'";
            if (!fields.is_object()) return Unexpected(at, fields, override, "an object of fields", error);
            const std::size_t colon = key.rfind(':');
            const std::string childPath = key.substr(0, colon);
            Json* target = &expanded;
            // A child that is itself a prefab instance takes the rest of the key as an override of
            // its own, applied when it expands.
            auto forward = [&](const std::string& rest) {
                // A field already set by an inner override with the same key is replaced, so the
                // outer instance has the last word; fields it does not name stay.
                Json& nested = (*target)["overrides"][rest];
                for (const auto& [field, value] : fields.items()) nested[field] = value;
            };
            std::stringstream parts(childPath);
            bool forwarded = false;
            for (std::string part; std::getline(parts, part, '/');) {
                if (part.empty()) continue;
                // The nested prefab's children are not loaded yet, so the walk ends at its
                // instance. For "Turret/Barrel/Tip:Light" with Turret a prefab instance, rest
                // becomes "Barrel/Tip:Light" and goes into Turret's own overrides.
                if (target != &expanded && target->contains("prefab")) {
                    std::string rest = part;
                    for (std::string more; std::getline(parts, more, '/');) rest += "/" + more;
                    if (colon != std::string::npos) rest += key.substr(colon);
                    forward(rest);
                    forwarded = true;
                    break;
                }
                Json* next = nullptr;
                if (target->contains("children"))
                    for (Json& child : (*target)["children"])
                        if (child.is_object() && child.value("name", "") == part) next = &child;
                if (!next)
                    return Fail(
                        at,
                        override + ": " +
                            ErrorText("no child '" + part + "' in prefab " + path, "the name of a child"),
                        error);
                target = next;
            }
            if (forwarded) continue;
            // The path ended on a nested instance. Its prefab's components are not there yet, so
            // ":Light" is passed on to it. Object keys such as position can be set on the instance
            // directly, since they replace the prefab's when it expands.
            const bool nestedRoot = target != &expanded && target->contains("prefab");
            if (nestedRoot && colon != std::string::npos) {
                forward(key.substr(colon));
                continue;
            }
            if (colon == std::string::npos) {
                for (const auto& [field, value] : fields.items()) SetObjectKey(*target, field, value);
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
                return Fail(at,
                            override + ": " +
                                ErrorText("no component " + typeName + " there in prefab " + path,
                                          "a component of that object"),
                            error);
            for (const auto& [field, value] : fields.items()) (*component)[field] = value;
        }
        return true;
    }

    // A damaged model is left out as any damaged asset is: logged once a file with what is wrong
    // where, while the instance stands as an empty object with its own keys (its overrides name parts
    // of the model, so they go with it) and the rest of the scene loads.
    void LeaveOutModel(const Json& instance, const Where& where, const std::string& place, const std::string& path,
                       const std::string& why, Json& expanded) {
        // A failed read stores nothing in prefabs_, so a further instance of the file comes here
        // again; the set keeps the log to one line a path.
        if (reportedModels_.insert(path).second) {
            std::string message;
            // Fail only builds the message with its place here; its false result is dropped
            // because the load goes on.
            Fail(where / "prefab", place + ": prefab " + why, message);
            Log::Error(message + "; the object is left without it");
        }
        // ParseObject demands a name, so the file's stem stands in, "tree" for "props/tree.ext",
        // until a name on the instance replaces it below.
        expanded = {{"name", std::filesystem::path(path).stem().string()}};
        for (const auto& [key, value] : instance.items())
            if (key != "prefab" && key != "overrides") SetObjectKey(expanded, key, value);
    }

    // An instance's (or an override's) own keys replace the prefab object's, except its components
    // and children, which come after the prefab's own.
    static void SetObjectKey(Json& object, const std::string& key, const Json& value) {
        // Items are added only when both sides are lists: two prefab components and one from the
        // instance make three. Otherwise the value replaces the key, and ParseObject reports it if
        // its type is wrong.
        const bool added = (key == "components" || key == "children") && value.is_array() &&
                           object.contains(key) && object[key].is_array();
        if (!added) {
            object[key] = value;
            return;
        }
        for (const Json& item : value) object[key].push_back(item);
    }

    // A level repeats a few prefabs hundreds of times: each file is read and parsed once a scene.
    // Each prefab file is read once per scene, however many instances it has.
    bool ReadPrefab(const std::string& path, Json& out, std::string& why) {
        // The cache holds trees as they were read, before instance keys, overrides or link roots
        // are applied.
        auto it = prefabs_.find(path);
        if (it == prefabs_.end()) {
            Json tree;
            if (const PrefabImporter import = FindPrefabImporter(path)) {
                if (!import(ctx_.contentRoot, path, tree, why)) return false;
            } else {
                JsonDocument prefab;
                if (!prefab.ReadFile(ctx_.contentRoot / path, path, why,
                                     {limits_.maxFileBytes, limits_.maxDepth}))
                    return false;
                tree = prefab.Root();
            }
            it = prefabs_.emplace(path, std::move(tree)).first;
        }
        // This is a copy because the caller edits its tree; edits to the cached one would show up
        // in later instances.
        out = it->second;
        return true;
    }

    // Links inside a prefab name its root as "#~": "#~/Head" is the Head child of this instance.
    static void RootLinks(Json& j, const std::string& rootPath) {
        // Visits string values at any depth. With rootPath "Yard/Gate", "#~/Head" becomes
        // "#Yard/Gate/Head" and "#~" alone becomes "#Yard/Gate"; other strings stay as they are.
        if (j.is_string()) {
            const std::string& s = j.get_ref<const std::string&>();
            if (s.rfind("#~", 0) == 0) j = "#" + rootPath + s.substr(2);
        } else if (j.is_structured()) {
            for (Json& item : j) RootLinks(item, rootPath);
        }
    }

    // Parses one object and, by recursion, its children. A prefab instance is first expanded to
    // plain JSON and then goes through the same checks as an object written out in the scene.
    bool ParseObject(const Json& in, const Where& where, const std::string& parentPath, int prefabDepth,
                     ObjectData& out, std::string& error) {
        const std::string fallbackPlace =
            "object " + (parentPath.empty() ? std::string("at top level") : "under " + parentPath);
        if (!in.is_object()) return Unexpected(where, in, fallbackPlace, "an object", error);
        if (in.contains("prefab")) {
            Json expanded;
            if (!ExpandPrefab(in, where, fallbackPlace, prefabDepth, expanded, error)) return false;
            // Links can be rooted only once the name is settled, after the instance's keys and
            // overrides are in. Without a name they stay as they are: the call below reports the
            // missing name or, when the prefab's root is itself an instance, expands that and
            // comes back here.
            if (expanded.contains("name") && expanded["name"].is_string()) {
                const std::string name = expanded["name"].get<std::string>();
                RootLinks(expanded, parentPath.empty() ? name : parentPath + "/" + name);
            }
            Where instance = where;
            instance.fixed = true;
            // The depth grows only with an expansion; children pass it on unchanged, so many
            // instances side by side do not add up.
            return ParseObject(expanded, instance, parentPath, prefabDepth + 1, out, error);
        }
        if (!in.contains("name"))
            return Fail(where,
                        fallbackPlace + ": " + ErrorText("missing key 'name'", "an object with a name"),
                        error);
        if (!in["name"].is_string() || in["name"].get<std::string>().empty())
            return Unexpected(where / "name", in["name"], fallbackPlace + ": field name",
                              "a non-empty string", error);
        out.name = in["name"].get<std::string>();
        // A slash separates the names in a path, so one inside a name would keep links and
        // overrides from reaching the object.
        if (out.name.find('/') != std::string::npos)
            return Fail(where / "name",
                        fallbackPlace +
                            ": field name: " + ErrorText("a '/' in '" + out.name + "'", "a name without '/'"),
                        error);
        const std::string path = parentPath.empty() ? out.name : parentPath + "/" + out.name;
        const std::string place = "object " + path;
        // Unknown keys are errors, so that a misspelt one is not silently ignored.
        for (const auto& [key, value] : in.items())
            if (std::find(std::begin(kObjectKeys), std::end(kObjectKeys), key) == std::end(kObjectKeys))
                return Fail(where / key,
                            place + ": " + ErrorText("unknown key '" + key + "'", "one of " + KeyList()),
                            error);

        auto read = [&](const char* key, auto& value) {
            // A missing key counts as success and keeps the value ObjectData started with.
            if (!in.contains(key)) return true;
            using V = std::remove_reference_t<decltype(value)>;
            std::string why;
            if (Codec<V>::Read(in[key], value, ctx_, why)) return true;
            return Fail(where / key, place + ": field " + key + ": " + why, error);
        };
        if (!read("tag", out.tag) || !read("layer", out.layer) || !read("active", out.active) ||
            !read("position", out.position) || !read("rotation", out.rotation) || !read("scale", out.scale))
            return false;
        Advance();

        if (in.contains("components")) {
            if (!in["components"].is_array())
                return Unexpected(where / "components", in["components"], place + ": field components",
                                  "a list", error);
            for (std::size_t i = 0; i < in["components"].size(); ++i)
                if (!ParseComponent(in["components"][i], where / "components" / i, place, out, error))
                    return false;
        }
        if (in.contains("children")) {
            if (!in["children"].is_array())
                return Unexpected(where / "children", in["children"], place + ": field children", "a list",
                                  error);
            for (std::size_t i = 0; i < in["children"].size(); ++i) {
                ObjectData child;
                // Children get the path that includes this object; messages and the rooted links
                // of nested prefabs are built from it.
                if (!ParseObject(in["children"][i], where / "children" / i, path, prefabDepth, child, error))
                    return false;
                out.children.push_back(std::move(child));
            }
        }
        return true;
    }

    // Turns one JSON entry into a ComponentData without making a component: the type is looked up,
    // the values are checked, and writing them is left to closures that InstantiateScene runs.
    bool ParseComponent(const Json& in, const Where& where, const std::string& place, ObjectData& out,
                        std::string& error) {
        if (!in.is_object() || !in.contains("type") || !in["type"].is_string())
            return Unexpected(where, in, place + ": component", "an object with a \"type\" string", error);
        const std::string typeName = in["type"].get<std::string>();
        ComponentData data;
        data.type = Registry::FindType(typeName);
        const std::string component = place + ": component " + typeName;
        // Links resolve after parsing: keep where the component stands for their messages.
        data.place = component;
        data.pointer = where.Pointer();
        if (!data.type)
            return Fail(
                where / "type",
                place + ": " + ErrorText("unknown component type '" + typeName + "'", "a registered type"),
                error);
        // MakeType leaves create unset for abstract types and those without a default constructor.
        // Refusing them here means Build only meets types that can be made.
        if (!data.type->create)
            return Fail(where,
                        component + ": " + ErrorText("this type cannot be made from data", "a concrete type"),
                        error);
        if (in.contains("enabled")) {
            if (!in["enabled"].is_boolean())
                return Unexpected(where / "enabled", in["enabled"], component + ": field enabled",
                                  "true or false", error);
            data.enabled = in["enabled"].get<bool>();
        }
        for (const auto& [key, value] : in.items()) {
            if (key == "type" || key == "enabled") continue;
            const FieldInfo* field = data.type->FindField(key);
            if (!field)
                return Fail(
                    where / key,
                    component + ": " + ErrorText("unknown field '" + key + "'", "a field of " + typeName),
                    error);
            Apply<Component> apply;
            std::string why;
            if (!field->parse(value, apply, ctx_, why))
                return Fail(where / key, component + ": field " + key + ": " + why, error);
            // The closure is kept with its field and not run yet, since a link in it may name an
            // object that is parsed later.
            data.fields.emplace_back(field, std::move(apply));
        }
        out.components.push_back(std::move(data));
        return true;
    }

    const JsonDocument& doc_;
    SharedValues shared_;
    ParseContext ctx_;
    LoadLimits limits_;
    std::atomic<float>* progress_ = nullptr;
    std::size_t total_ = 0;
    std::size_t done_ = 0;
    std::map<std::string, Json> prefabs_;
    std::set<std::string> reportedModels_;
};

}  // namespace

void RegisterPrefabImporter(const std::string& extension, PrefabImporter importer) {
    // A second importer for the same extension replaces the first. The extension must include its
    // dot, or FindPrefabImporter will not match it.
    PrefabImporters()[extension] = importer;
}

SceneObject* SceneLinks::FindObject(std::string_view path) const {
    // Looks the path up in the scene as built so far, which is why InstantiateScene resolves links
    // only after all objects are made.
    return scene_.Find(path);
}

namespace {

bool ParseDocument(const std::shared_ptr<const JsonDocument>& doc, const std::filesystem::path& contentRoot,
                   SceneData& out, std::string& error, std::atomic<float>* progress,
                   const LoadLimits& limits) {
    // The result shares the document because InstantiateScene needs it later, to turn a
    // component's pointer into a place for a link error.
    out.file = doc->Name();
    out.source = doc;
    if (!Parser(*doc, contentRoot, limits, progress).ParseScene(out, error)) return false;
    // Also covers a scene with no objects, for which Advance never runs.
    if (progress) progress->store(1.0f);
    return true;
}

}  // namespace

bool ParseSceneText(const std::filesystem::path& contentRoot, const std::string& file,
                    const std::string& text, SceneData& out, std::string& error, std::atomic<float>* progress,
                    const LoadLimits& limits) {
    auto doc = std::make_shared<JsonDocument>();
    return doc->Parse(text, file, error, {limits.maxFileBytes, limits.maxDepth}) &&
           ParseDocument(doc, contentRoot, out, error, progress, limits);
}

bool ParseSceneFile(const std::filesystem::path& contentRoot, const std::string& file, SceneData& out,
                    std::string& error, std::atomic<float>* progress, const LoadLimits& limits) {
    // Checked before the path is joined to the content root, as ExpandPrefab does for prefabs.
    if (std::string why; !IsSafeAssetPath(file, why)) {
        error = "scene " + why;
        return false;
    }
    auto doc = std::make_shared<JsonDocument>();
    return doc->ReadFile(contentRoot / file, file, error, {limits.maxFileBytes, limits.maxDepth}) &&
           ParseDocument(doc, contentRoot, out, error, progress, limits);
}

namespace {

// Pairs an object with the data it was made from. Both are borrowed: the Scene owns the object,
// and data points into the SceneData, which must stay unchanged while these are in use.
struct Built {
    SceneObject* object;
    const ObjectData* data;
};

// A parent is appended before its children, and components are added in data order.
// InstantiateScene depends on both: on the first to work out active flags, on the second to match
// components by index.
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

// Works in passes: make all objects and components, settle the active flags, then write fields and
// links. A failure returns null with error set, and the half-made scene goes with its unique_ptr.
// EndLoad is not called here, so the returned scene is still loading and its OnCreate hooks wait
// until the caller ends that.
std::unique_ptr<Scene> InstantiateScene(EngineContext& context, const SceneData& data, std::string& error) {
    auto scene = std::make_unique<Scene>(context, data.name, data.buildIndex);
    // Has to come before Build, so that OnCreate does not run on components whose fields are still
    // unset.
    scene->BeginLoad();
    std::vector<Built> built;
    for (const ObjectData& o : data.objects) Build(*scene, o, nullptr, built);
    // Active flags settle before any component hears of them.
    for (const Built& b : built) {
        // The parent comes earlier in built, so its activeInHierarchy_ is already final. An active
        // child of an inactive root gets activeSelf_ true and activeInHierarchy_ false.
        SceneObject* parent = b.object->Parent();
        b.object->activeSelf_ = b.data->active;
        b.object->activeInHierarchy_ = b.data->active && (!parent || parent->activeInHierarchy_);
    }
    const SceneLinks links(*scene);
    // Every object exists by now, so a link may point at one that stands later in the file.
    for (const Built& b : built) {
        const auto& components = b.object->Components();
        for (std::size_t i = 0; i < b.data->components.size(); ++i) {
            const ComponentData& c = b.data->components[i];
            for (const auto& [field, apply] : c.fields) {
                std::string why;
                if (!apply(*components[i], links, why)) {
                    // The pointer kept by ParseComponent leads back to the scene's text; for a
                    // component out of a prefab that is the place of the instance.
                    error = data.source->Place(Json::json_pointer(c.pointer)) + ": " + c.place + ": field " +
                            field->name + ": " + why;
                    return nullptr;
                }
            }
        }
    }
    return scene;
}

}  // namespace nc
