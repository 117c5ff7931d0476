// The mixer as data (content/audio/mixer.json): the tree of output groups, which mixer owns each,
// the decibel parameters each mixer exposes, and the filters and reverb send of each group.
#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/core/Asset.h"
#include "engine/core/CodecFwd.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nc {

class MixerLayout : public Asset {
public:
    static constexpr const char* kFile = "audio/mixer.json";

    struct Group {
        std::string name;
        int parent = -1;  // -1 for the root (Master), which is group 0
        int mixer = 0;
        std::optional<BandPass> bandPass;
        bool reverb = true;  // the group's voices feed the reverb zones
    };
    struct Parameter {
        std::string name;
        int group = 0;  // the group whose level it sets
        float defaultDb = 0.0f;
    };
    struct Mixer {
        std::string name;
        std::vector<Parameter> parameters;
    };

    static std::shared_ptr<MixerLayout> Decode(const std::filesystem::path& file, std::string& error);
    // The mixer file through the cache; when it is missing or bad, the message is logged once and a
    // layout of a single Master group stands in, which finds every group name as Master and every
    // mixer name as its one mixer (with no parameters), so that scenes still load.
    static std::shared_ptr<const MixerLayout> LoadOrDefault(const std::filesystem::path& contentRoot);

    const std::vector<Group>& Groups() const { return groups_; }
    const std::vector<Mixer>& Mixers() const { return mixers_; }
    int FindGroup(std::string_view name) const;
    int FindMixer(std::string_view name) const;
    std::string GroupNames() const;  // "Master, Music, ..." for messages
    std::string MixerNames() const;

private:
    std::vector<Group> groups_;
    std::vector<Mixer> mixers_;
    bool standIn_ = false;
};

// A field value naming an output group; unset means the root group (Master).
struct MixerGroup {
    std::shared_ptr<const MixerLayout> layout;
    int index = 0;
    bool IsSet() const { return layout != nullptr; }
    std::string Name() const {
        return layout ? layout->Groups()[static_cast<std::size_t>(index)].name : "Master";
    }
    // The mixer that owns this group.
    struct AudioMixer Mixer() const;
    bool operator==(const MixerGroup& o) const { return Name() == o.Name(); }
};

// A field value naming a mixer, through which its exposed parameters are set (see AudioMixers).
struct AudioMixer {
    std::shared_ptr<const MixerLayout> layout;
    int index = -1;
    bool IsSet() const { return layout != nullptr && index >= 0; }
    std::string Name() const { return IsSet() ? layout->Mixers()[static_cast<std::size_t>(index)].name : ""; }
};

inline AudioMixer MixerGroup::Mixer() const {
    if (!layout) return {};
    return {layout, layout->Groups()[static_cast<std::size_t>(index)].mixer};
}

// Group and mixer fields name them as the mixer file does; see AudioCodecs.h.
template <>
struct Codec<MixerGroup>;
template <>
struct Codec<AudioMixer>;

}  // namespace nc
