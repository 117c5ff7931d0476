// Reading and setting registered fields and statics by name, for --watch, "when" and "set".
#include "engine/core/Harness.h"

#include "engine/core/Context.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"

namespace nc::Harness {

namespace {

// 'KEY' for messages, built by appending: GCC 12's optimiser warns falsely (-Wrestrict) on "'" + string.
std::string Quoted(std::string_view key) {
    std::string quoted = "'";
    quoted.append(key).append("'");
    return quoted;
}

// "Type.field" into its type and field; false when either is unknown.
bool FindField(std::string_view key, const TypeInfo*& type, const FieldInfo*& field, std::string& error) {
    const std::size_t dot = key.find('.');
    if (dot == std::string_view::npos) {
        error = Quoted(key) + " is not of the form Type.field";
        return false;
    }
    type = Registry::FindType(key.substr(0, dot));
    if (!type) {
        error = Quoted(key) + ": no static of that name and no component type '" +
                std::string(key.substr(0, dot)) + "'";
        return false;
    }
    field = type->FindField(key.substr(dot + 1));
    if (!field) {
        error = Quoted(key) + ": " + type->name + " has no field '" + std::string(key.substr(dot + 1)) + "'";
        return false;
    }
    return true;
}

// "@PATH.position" or "@PATH.rotation": where an object stands in the world (metres) or how it
// is turned (Euler degrees); nothing while the scene has no such object.
bool ReadPlace(const Scene* scene, std::string_view key, std::vector<std::pair<std::string, Json>>& out,
               std::string& error) {
    const std::size_t dot = key.rfind('.');
    const std::string_view what = dot == std::string_view::npos ? std::string_view() : key.substr(dot + 1);
    if (dot == std::string_view::npos || dot == 1 || (what != "position" && what != "rotation")) {
        error = Quoted(key) + " is not of the form @PATH.position or @PATH.rotation";
        return false;
    }
    const SceneObject* object = scene ? scene->Find(key.substr(1, dot - 1)) : nullptr;
    if (object)
        out.emplace_back(object->Path(), what == "position"
                                             ? Codec<Vec3>::Write(object->GetTransform().Position())
                                             : Codec<Quat>::Write(object->GetTransform().Rotation()));
    return true;
}

}  // namespace

bool Read(const Scene* scene, std::string_view key, std::vector<std::pair<std::string, Json>>& out,
          std::string& error) {
    out.clear();
    if (const StaticInfo* s = Registry::FindStatic(key)) {
        out.emplace_back("", s->get());
        return true;
    }
    if (key.starts_with('@')) return ReadPlace(scene, key, out, error);
    const TypeInfo* type = nullptr;
    const FieldInfo* field = nullptr;
    if (!FindField(key, type, field, error)) return false;
    if (scene)
        for (Component* c : scene->ComponentsOfType(*type))
            out.emplace_back(c->Owner().Path(), field->get(*c));
    return true;
}

bool Set(Scene* scene, std::string_view key, const Json& value, std::string& error) {
    if (const StaticInfo* s = Registry::FindStatic(key)) {
        if (!s->set) {
            error = Quoted(key) + " cannot be set";
            return false;
        }
        return s->set(value, error);
    }
    const TypeInfo* type = nullptr;
    const FieldInfo* field = nullptr;
    if (!FindField(key, type, field, error)) return false;
    // Asset paths resolve against the engine's content folder, as the scene's own did.
    const ParseContext ctx{scene ? scene->Context().contentRoot : std::filesystem::path()};
    Apply<Component> apply;
    if (!field->parse(value, apply, ctx, error)) return false;
    if (!scene) return true;
    const SceneLinks links(*scene);
    for (Component* c : scene->ComponentsOfType(*type))
        if (!apply(*c, links, error)) return false;
    return true;
}

}  // namespace nc::Harness
