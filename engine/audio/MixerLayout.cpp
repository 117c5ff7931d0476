// Reading the mixer file, with the place and the fault of every bad value.
#include "engine/audio/MixerLayout.h"

#include "engine/core/AssetCache.h"
#include "engine/core/Log.h"
#include "engine/core/Schema.h"

#include <map>
#include <mutex>

namespace nc {
namespace {

// Turns the mixer file into a MixerLayout whose names have become list indices. The JSON is first
// read into plain entry records that check their own number ranges, then LayoutBuilder checks
// names and references across the lists and fills the layout's vectors. Decode stops at the first
// fault and hands its message back through `error`. LoadOrDefault asks the cache first and, on
// failure, shares a one-group layout per content root, for which the lookups answer 0 whatever the
// name.
struct BandPassEntry {
    NC_RECORD(BandPassEntry)
    NC_FIELD(float, gain) = 1.0f;
    NC_FIELD(float, gainLF) = 1.0f;
    NC_FIELD(float, gainHF) = 1.0f;
    bool Validate(SchemaReader& reader, const JsonPath& at) const {
        return Gain(reader, gain, at / "gain") && Gain(reader, gainLF, at / "gainLF") &&
               Gain(reader, gainHF, at / "gainHF");
    }
    // NaN fails both comparisons, so it is refused along with values outside the range.
    static bool Gain(SchemaReader& reader, float gain, const JsonPath& at) {
        return reader.Expect(gain >= 0.0f && gain <= 1.0f, at, "a number from 0 to 1");
    }
};

struct ParameterEntry {
    NC_RECORD(ParameterEntry)
    NC_REQUIRED(std::string, name);
    NC_REQUIRED(std::string, group);
    // The JSON key is `default`, a C++ keyword, so the member needs a name of its own.
    NC_FIELD_KEY(float, defaultDb, "default") = 0.0f;
    bool Validate(SchemaReader& reader, const JsonPath& at) const {
        return reader.Expect(defaultDb >= -80.0f && defaultDb <= 20.0f, at / "default",
                             "decibels from -80 to 20");
    }
};

struct MixerEntry {
    NC_RECORD(MixerEntry)
    NC_REQUIRED(std::string, name);
    NC_FIELD(std::vector<ParameterEntry>, parameters);
};

struct GroupEntry {
    NC_RECORD(GroupEntry)
    NC_REQUIRED(std::string, name);
    // Optional so that a missing parent can be told from a wrong one; ReadGroup refuses a parent
    // on the first group and demands one on the others.
    NC_FIELD(std::optional<std::string>, parent);
    NC_REQUIRED(std::string, mixer);
    NC_FIELD(std::optional<BandPassEntry>, bandPass);
    NC_FIELD(bool, reverb) = true;  // the group's voices feed the reverb zones
};

struct LayoutFile {
    NC_RECORD(LayoutFile)
    NC_REQUIRED(std::vector<MixerEntry>, mixers);
    NC_REQUIRED(std::vector<GroupEntry>, groups);
};

// The index of the entry named `name` among the first `count` of `entries`, or -1.
int IndexOf(const auto& entries, std::size_t count, const std::string& name) {
    // The `count` limit lets a caller search only the entries before its own, which is how
    // duplicates and forward references are caught.
    for (std::size_t i = 0; i < count && i < entries.size(); ++i)
        if (entries[i].name == name) return static_cast<int>(i);
    return -1;
}

// Names are unique in their list and name nothing yet to come; the root group (Master) is first and
// alone without a parent; a parameter sets a group of its own mixer.
class LayoutBuilder {
public:
    LayoutBuilder(SchemaReader& reader, const LayoutFile& file) : reader_(reader), file_(file) {}

    // On false the two vectors may be partly filled, so the caller must discard them, as Decode
    // does by dropping the whole layout.
    bool Build(std::vector<MixerLayout::Mixer>& mixers, std::vector<MixerLayout::Group>& groups) {
        const JsonPath top;
        if (!NotEmpty(file_.mixers, top / "mixers") || !NotEmpty(file_.groups, top / "groups")) return false;
        for (std::size_t i = 0; i < file_.mixers.size(); ++i) {
            if (!Unique(file_.mixers, i, top / "mixers" / i)) return false;
            mixers.push_back({file_.mixers[i].name, {}});
        }
        for (std::size_t i = 0; i < file_.groups.size(); ++i) {
            MixerLayout::Group group;
            if (!ReadGroup(i, top / "groups" / i, group)) return false;
            groups.push_back(std::move(group));
        }
        // Parameters need a second pass over the mixers: each one names a group, and the check
        // that this group belongs to the mixer needs the groups' mixer indices, resolved just
        // above.
        for (std::size_t i = 0; i < file_.mixers.size(); ++i)
            if (!ReadParameters(i, top / "mixers" / i, groups, mixers[i].parameters)) return false;
        return true;
    }

private:
    bool NotEmpty(const auto& list, const JsonPath& at) {
        return !list.empty() || reader_.Fail(at, "got an empty list", "a list that is not empty");
    }
    bool Unique(const auto& entries, std::size_t i, const JsonPath& at) {
        const std::string& name = entries[i].name;
        if (name.empty()) return reader_.Fail(at / "name", "got the string ''", "a name");
        // Only earlier entries are searched, so an entry never matches itself and the later of two
        // equal names is the one reported.
        return IndexOf(entries, i, name) < 0 ||
               reader_.Fail(at / "name", "'" + name + "' is named twice", "a name of its own");
    }
    // `count` sets how far a reference may reach: the group's own index for a parent, the whole
    // list for a mixer or a parameter's group. On failure `out` is left at -1, so it must not be
    // used as an index.
    bool Refer(const auto& entries, std::size_t count, const std::string& name, const JsonPath& at,
               int& out) {
        out = IndexOf(entries, count, name);
        return out >= 0 || reader_.Expect(false, Json(name), at, "the name of one listed before");
    }
    bool ReadGroup(std::size_t i, const JsonPath& at, MixerLayout::Group& out) {
        const GroupEntry& g = file_.groups[i];
        if (!Unique(file_.groups, i, at)) return false;
        if (i == 0 && g.parent)
            return reader_.Fail(at / "parent", "a parent for the first group",
                                "the root group first, with no parent");
        if (i > 0 && !g.parent)
            return reader_.Fail(at, "missing key 'parent'", "the parent of every group after the root");
        // Searching only the first `i` groups rules out cycles and self-parenting, and gives every
        // parent a lower index than its children. With Master, Music and Battle under Music,
        // Battle is group 2, searches groups 0 and 1, and gets parent 1. The root skips this and
        // keeps the default -1.
        if (g.parent && !Refer(file_.groups, i, *g.parent, at / "parent", out.parent)) return false;
        if (!Refer(file_.mixers, file_.mixers.size(), g.mixer, at / "mixer", out.mixer)) return false;
        out.name = g.name;
        // Without a band-pass entry the optional stays empty, which is distinct from a filter with
        // all gains at 1.
        if (g.bandPass) out.bandPass = BandPass{g.bandPass->gain, g.bandPass->gainLF, g.bandPass->gainHF};
        out.reverb = g.reverb;
        return true;
    }
    bool ReadParameters(std::size_t mixer, const JsonPath& at, const std::vector<MixerLayout::Group>& groups,
                        std::vector<MixerLayout::Parameter>& out) {
        const std::vector<ParameterEntry>& entries = file_.mixers[mixer].parameters;
        const JsonPath list = at / "parameters";
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const JsonPath here = list / i;
            MixerLayout::Parameter p{entries[i].name, 0, entries[i].defaultDb};
            // Uniqueness is checked within this mixer's list alone, so two mixers may each have a
            // parameter of the same name.
            if (!Unique(entries, i, here) ||
                !Refer(file_.groups, file_.groups.size(), entries[i].group, here / "group", p.group))
                return false;
            // `p.group` was found in the file's list but also fits `groups`, because Build appends
            // one group per record in the same order.
            if (groups[static_cast<std::size_t>(p.group)].mixer != static_cast<int>(mixer))
                return reader_.Fail(here / "group", "the group belongs to another mixer",
                                    "a group of this mixer");
            out.push_back(std::move(p));
        }
        return true;
    }

    SchemaReader& reader_;
    const LayoutFile& file_;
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
    SchemaReader reader(doc);
    LayoutFile records;
    auto layout = std::make_shared<MixerLayout>();
    // The builder runs only if the records were read without fault; either failure leaves its
    // message in the reader.
    if (!reader.ReadRoot(records) ||
        !LayoutBuilder(reader, records).Build(layout->mixers_, layout->groups_)) {
        error = reader.Error();
        return nullptr;
    }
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
    // Parent -1 marks the root and mixer 0 is the entry pushed above, so the indices hold as they
    // do in a decoded layout.
    standIn->groups_.push_back({"Master", -1, 0, std::nullopt, true});
    standIn->standIn_ = true;
    standIns[contentRoot] = standIn;
    return standIn;
}

int MixerLayout::FindGroup(std::string_view name) const {
    // Any name, even an unknown one, resolves to the single entry here, so callers see -1 only
    // with a layout read from the file.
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
