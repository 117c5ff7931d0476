// The registry of component types and statics.
#include "engine/core/TypeRegistry.h"

#include <map>

namespace nc {

namespace {

// Keeps component types and statics in two name-keyed maps behind the static functions of
// Registry. The Add functions fill the one object that Data() returns, and the rest read it. Types
// are held as bare pointers, so a registered TypeInfo must outlive its entry, while statics are
// held by value.
struct RegistryData {
    std::map<std::string, const TypeInfo*, std::less<>> types;  // each type's own static
    std::map<std::string, StaticInfo, std::less<>> statics;
};

// Built at the first call, so an Add made during static initialisation finds the maps ready.
RegistryData& Data() {
    static RegistryData data;
    return data;
}

}  // namespace

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    for (const FieldInfo& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::FindOp(std::string_view op) const {
    for (const OpInfo& o : ops)
        if (o.name == op) return &o;
    return nullptr;
}

// False for a name already taken; the first registration stays.
bool Registry::AddType(const TypeInfo& type) {
    return Data().types.emplace(type.name, &type).second;
}

bool Registry::AddStatic(StaticInfo info) {
    const std::string key = info.key;
    return Data().statics.emplace(key, std::move(info)).second;
}

const TypeInfo* Registry::FindType(std::string_view name) {
    auto it = Data().types.find(name);
    return it == Data().types.end() ? nullptr : it->second;
}

const StaticInfo* Registry::FindStatic(std::string_view key) {
    auto it = Data().statics.find(key);
    // This address survives later additions, since map nodes do not move.
    return it == Data().statics.end() ? nullptr : &it->second;
}

std::vector<const TypeInfo*> Registry::Types() {
    std::vector<const TypeInfo*> all;
    for (const auto& [name, type] : Data().types) all.push_back(type);
    return all;
}

std::vector<const StaticInfo*> Registry::Statics() {
    std::vector<const StaticInfo*> all;
    for (const auto& [key, info] : Data().statics) all.push_back(&info);
    return all;
}

void Registry::ResetStatics() {
    for (const auto& [key, info] : Data().statics)
        if (info.reset) info.reset();
}

}  // namespace nc
