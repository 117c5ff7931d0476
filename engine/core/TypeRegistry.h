// The registry of component types (their fields and operations) and of the statics the harness can
// watch and set, all by name.
#pragma once

#include "engine/core/Codec.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace nc {

struct FieldInfo {
    std::string name;
    std::function<bool(const Json&, Apply<Component>&, const ParseContext&, std::string&)> parse;
    std::function<Json(const Component&)> get;
    // Direct access for code that drives a field every frame (animation tracks): the field's
    // address in a component of the type, and its C++ type to check against before writing.
    std::function<void*(Component&)> address;
    const std::type_info* valueType = nullptr;
    // For tools that show a scene's wiring: what a link field points at (objects or components),
    // and the calls an event field makes. Null for fields of other kinds.
    std::function<std::vector<const Object*>(const Component&)> links;
    std::function<const EventList*(const Component&)> calls;
};

struct OpInfo {
    std::string name;
    // Checks the argument against the operation's parameter and binds it.
    std::function<bool(const Json& arg, Apply<Invoker>& out, const ParseContext&, std::string&)> bind;
};

struct TypeInfo {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    unsigned hooks = 0;  // the lifecycle hooks the type overrides (HookFlags)
    const FieldInfo* FindField(std::string_view field) const;
    const OpInfo* FindOp(std::string_view op) const;
};

// A static that the harness can watch and set: "FirstPersonController.canMove".
struct StaticInfo {
    std::string key;
    std::function<Json()> get;
    std::function<bool(const Json&, std::string&)> set;  // null for statics that cannot be set
    std::function<void()> reset;                         // back to its value at start-up
};

class Registry {
public:
    static bool AddType(const TypeInfo& type);
    static bool AddStatic(StaticInfo info);
    static const TypeInfo* FindType(std::string_view name);
    static const StaticInfo* FindStatic(std::string_view key);
    static std::vector<const TypeInfo*> Types();
    static std::vector<const StaticInfo*> Statics();
    // Every registered static back to its value at start-up, as a fresh process has them.
    static void ResetStatics();
};

}  // namespace nc
