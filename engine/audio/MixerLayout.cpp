// Reading the mixer file, with the place and the fault of every bad value.
#include "engine/audio/MixerLayout.h"

#include "engine/core/AssetCache.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

namespace nc {
namespace {

using Pointer = Json::json_pointer;

class LayoutReader {
public:
    explicit LayoutReader(const JsonDocument& doc) : doc_(doc) {}

    bool Read(std::vector<MixerLayout::Mixer>& mixers, std::vector<MixerLayout::Group>& groups,
              std::string& error) {
        const Json& root = doc_.Root();
        if (!root.is_object())
            return Unexpected(Pointer(), "", "an object with \"mixers\" and \"groups\"", error);
        for (const auto& [key, value] : root.items())
            if (key != "mixers" && key != "groups")
                return Fail(Pointer("/" + key), "", "unknown key '" + key + "'", "mixers or groups", error);
        if (!IsList("/mixers", error) || !IsList("/groups", error)) return false;
        for (std::size_t i = 0; i < root["mixers"].size(); ++i) {
            MixerLayout::Mixer m;
            if (!Name(Pointer("/mixers/" + std::to_string(i)), m.name, mixerNames_, error)) return false;
            mixers.push_back(std::move(m));
        }
        for (std::size_t i = 0; i < root["groups"].size(); ++i)
            if (!ReadGroup(Pointer("/groups/" + std::to_string(i)), mixers, groups, error)) return false;
        for (std::size_t i = 0; i < mixers.size(); ++i)
            if (!ReadParameters(Pointer("/mixers/" + std::to_string(i)), mixers[i], groups, error))
                return false;
        return true;
    }

private:
    // "place: where: what (expected ...)"; an empty `where` is left out.
    bool Fail(const Pointer& at, std::string_view where, std::string_view what, std::string_view expected,
              std::string& error) const {
        error = doc_.Place(at) + ": " + (where.empty() ? "" : std::string(where) + ": ") +
                ErrorText(what, expected);
        return false;
    }
    bool Unexpected(const Pointer& at, std::string_view where, std::string_view expected,
                    std::string& error) const {
        const Json& root = doc_.Root();
        return Fail(at, where, root.contains(at) ? "got " + DescribeValue(root[at]) : "missing value",
                    expected, error);
    }
    bool IsList(const char* key, std::string& error) const {
        const Pointer at(key);
        if (!doc_.Root().contains(at) || !doc_.Root()[at].is_array() || doc_.Root()[at].empty())
            return doc_.Root().contains(at)
                       ? Unexpected(at, key + 1, "a list that is not empty", error)
                       : Fail(Pointer(), key + 1, "missing key '" + std::string(key + 1) + "'",
                              "a list that is not empty", error);
        return true;
    }
    bool Keys(const Pointer& at, std::initializer_list<const char*> allowed, std::string& error) const {
        const Json& j = doc_.Root()[at];
        if (!j.is_object()) return Unexpected(at, "", "an object", error);
        for (const auto& [key, value] : j.items())
            if (std::find_if(allowed.begin(), allowed.end(), [&](const char* k) { return key == k; }) ==
                allowed.end())
                return Fail(at / key, "", "unknown key '" + key + "'", "one of " + Names(allowed), error);
        return true;
    }
    bool Name(const Pointer& at, std::string& name, std::set<std::string>& seen, std::string& error) const {
        if (!Keys(at, {"name", "parameters", "parent", "mixer", "bandPass", "reverb"}, error)) return false;
        const Json& j = doc_.Root()[at];
        if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
            return Unexpected(j.contains("name") ? at / "name" : at, "name", "a name", error);
        name = j["name"].get<std::string>();
        if (!seen.insert(name).second)
            return Fail(at / "name", "name", "'" + name + "' is named twice", "a name of its own", error);
        return true;
    }
    bool Reference(const Pointer& at, const std::set<std::string>& names, std::string& out,
                   std::string& error) const {
        const Json& j = doc_.Root()[at];
        if (!j.is_string() || !names.count(j.get<std::string>()))
            return Unexpected(at, at.back(), "the name of one listed before", error);
        out = j.get<std::string>();
        return true;
    }
    bool Gain(const Pointer& at, float& out, std::string& error) const {
        if (!doc_.Root().contains(at)) return true;
        if (!JsonToFloat(doc_.Root()[at], out) || out < 0.0f || out > 1.0f)
            return Unexpected(at, at.back(), "a number from 0 to 1", error);
        return true;
    }

    bool ReadGroup(const Pointer& at, const std::vector<MixerLayout::Mixer>& mixers,
                   std::vector<MixerLayout::Group>& groups, std::string& error) {
        MixerLayout::Group g;
        if (!Name(at, g.name, groupNames_, error)) return false;
        const Json& j = doc_.Root()[at];
        const bool root = groups.empty();
        if (root == j.contains("parent"))
            return Fail(
                root ? at / "parent" : at, "parent",
                root ? "a parent for the first group" : "missing key 'parent'",
                root ? "the root group first, with no parent" : "the parent of every group after the root",
                error);
        std::string name;
        if (!root) {
            if (!Reference(at / "parent", groupNames_, name, error)) return false;
            for (std::size_t i = 0; i < groups.size(); ++i)
                if (groups[i].name == name) g.parent = static_cast<int>(i);
            if (g.parent < 0) return Unexpected(at / "parent", "parent", "a group listed before", error);
        }
        if (!j.contains("mixer"))
            return Fail(at, "mixer", "missing key 'mixer'", "the mixer that owns the group", error);
        if (!Reference(at / "mixer", mixerNames_, name, error)) return false;
        for (std::size_t i = 0; i < mixers.size(); ++i)
            if (mixers[i].name == name) g.mixer = static_cast<int>(i);
        if (j.contains("bandPass")) {
            const Pointer bp = at / "bandPass";
            if (!Keys(bp, {"gain", "gainLF", "gainHF"}, error)) return false;
            BandPass pass;
            if (!Gain(bp / "gain", pass.gain, error) || !Gain(bp / "gainLF", pass.gainLF, error) ||
                !Gain(bp / "gainHF", pass.gainHF, error))
                return false;
            g.bandPass = pass;
        }
        if (j.contains("reverb")) {
            if (!j["reverb"].is_boolean()) return Unexpected(at / "reverb", "reverb", "true or false", error);
            g.reverb = j["reverb"].get<bool>();
        }
        groups.push_back(std::move(g));
        return true;
    }

    bool ReadParameters(const Pointer& at, MixerLayout::Mixer& mixer,
                        const std::vector<MixerLayout::Group>& groups, std::string& error) const {
        const Json& j = doc_.Root()[at];
        if (!j.contains("parameters")) return true;
        if (!j["parameters"].is_array()) return Unexpected(at / "parameters", "parameters", "a list", error);
        std::set<std::string> seen;
        for (std::size_t i = 0; i < j["parameters"].size(); ++i) {
            const Pointer p = at / "parameters" / i;
            if (!Keys(p, {"name", "group", "default"}, error)) return false;
            const Json& pj = doc_.Root()[p];
            MixerLayout::Parameter parameter;
            if (!pj.contains("name") || !pj["name"].is_string() || pj["name"].get<std::string>().empty())
                return Unexpected(p, "name", "a name", error);
            parameter.name = pj["name"].get<std::string>();
            if (!seen.insert(parameter.name).second)
                return Fail(p / "name", "name", "'" + parameter.name + "' is named twice",
                            "a name of its own", error);
            std::string group;
            if (!pj.contains("group"))
                return Fail(p, "group", "missing key 'group'", "the group it sets", error);
            if (!Reference(p / "group", groupNames_, group, error)) return false;
            for (std::size_t g = 0; g < groups.size(); ++g)
                if (groups[g].name == group) parameter.group = static_cast<int>(g);
            if (groups[static_cast<std::size_t>(parameter.group)].mixer != MixerIndex(at))
                return Fail(p / "group", "group", "the group belongs to another mixer",
                            "a group of this mixer", error);
            if (pj.contains("default") && (!JsonToFloat(pj["default"], parameter.defaultDb) ||
                                           parameter.defaultDb < -80.0f || parameter.defaultDb > 20.0f))
                return Unexpected(p / "default", "default", "decibels from -80 to 20", error);
            mixer.parameters.push_back(std::move(parameter));
        }
        return true;
    }
    static int MixerIndex(const Pointer& at) { return std::stoi(at.back()); }

    static std::string Names(std::initializer_list<const char*> keys) {
        std::string out;
        for (const char* k : keys) out += (out.empty() ? "" : ", ") + std::string(k);
        return out;
    }

    const JsonDocument& doc_;
    std::set<std::string> mixerNames_;
    std::set<std::string> groupNames_;
};

std::string Join(const auto& items) {
    std::string out;
    for (const auto& item : items) out += (out.empty() ? "" : ", ") + item.name;
    return out;
}

}  // namespace

std::shared_ptr<MixerLayout> MixerLayout::Decode(const std::filesystem::path& file, std::string& error) {
    JsonDocument doc;
    if (!doc.ReadFile(file, kFile, error)) return nullptr;
    auto layout = std::make_shared<MixerLayout>();
    if (!LayoutReader(doc).Read(layout->mixers_, layout->groups_, error)) return nullptr;
    return layout;
}

std::shared_ptr<const MixerLayout> MixerLayout::LoadOrDefault(const std::filesystem::path& contentRoot) {
    // The stand-in is shared while anything holds it, as a loaded layout is, so that the module and
    // every scene field that names a group hear of a bad file once.
    static std::mutex mutex;
    static std::map<std::filesystem::path, std::weak_ptr<const MixerLayout>> standIns;
    std::string error;
    if (auto layout = AssetCache::Load<MixerLayout>(contentRoot, kFile, error)) return layout;
    std::lock_guard lock(mutex);
    if (auto standIn = standIns[contentRoot].lock()) return standIn;
    Log::Error(error + "; every sound plays through a single Master group");
    auto standIn = std::make_shared<MixerLayout>();
    standIn->mixers_.push_back({"Mixer", {}});
    standIn->groups_.push_back({"Master", -1, 0, std::nullopt, true});
    standIn->standIn_ = true;
    standIns[contentRoot] = standIn;
    return standIn;
}

int MixerLayout::FindGroup(std::string_view name) const {
    if (standIn_) return 0;
    for (std::size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i].name == name) return static_cast<int>(i);
    return -1;
}

int MixerLayout::FindMixer(std::string_view name) const {
    if (standIn_) return 0;
    for (std::size_t i = 0; i < mixers_.size(); ++i)
        if (mixers_[i].name == name) return static_cast<int>(i);
    return -1;
}

std::string MixerLayout::GroupNames() const {
    return Join(groups_);
}
std::string MixerLayout::MixerNames() const {
    return Join(mixers_);
}

}  // namespace nc
