// Mixer parameters by name and the group gains they make.
#include "engine/audio/AudioMixers.h"

#include <algorithm>
#include <cmath>

namespace nc {

// Keeps the current decibel value of each mixer parameter and turns them into one linear gain per
// group. SetFloat changes a value and Recompute then rebuilds the whole gain table, so GroupGain
// is a plain lookup. Filters, reverb sends and limiters are instead found at query time by walking
// from a group up through its parents. Handles made from another layout are matched by name.
float DecibelsToGain(float db) {
    return db <= AudioMixers::kSilenceDb ? 0.0f : std::pow(10.0f, db / 20.0f);
}

AudioMixers::AudioMixers(std::shared_ptr<const MixerLayout> layout) : layout_(std::move(layout)) {
    for (const MixerLayout::Mixer& m : layout_->Mixers()) {
        std::vector<float> values;
        for (const MixerLayout::Parameter& p : m.parameters) values.push_back(p.defaultDb);
        values_.push_back(std::move(values));
    }
    // One slot per group, all empty. The values must be filled before Recompute reads them, and
    // after it the gains are usable at once.
    limiters_.resize(layout_->Groups().size());
    Recompute();
}

AudioMixer AudioMixers::Mixer(std::string_view name) const {
    const int index = layout_->FindMixer(name);
    return index < 0 ? AudioMixer{} : AudioMixer{layout_, index};
}

MixerGroup AudioMixers::Group(std::string_view name) const {
    const int index = layout_->FindGroup(name);
    return index < 0 ? MixerGroup{} : MixerGroup{layout_, index};
}

// The two output arguments are meaningful only when the result is not null; slot then indexes both
// the parameter list and the mixer's row in values_.
const MixerLayout::Parameter* AudioMixers::Find(const AudioMixer& mixer, std::string_view parameter,
                                                int& mixerIndex, std::size_t& slot) const {
    if (!mixer.IsSet()) return nullptr;
    mixerIndex = mixer.layout == layout_ ? mixer.index : layout_->FindMixer(mixer.Name());
    if (mixerIndex < 0) return nullptr;
    const auto& parameters = layout_->Mixers()[static_cast<std::size_t>(mixerIndex)].parameters;
    for (slot = 0; slot < parameters.size(); ++slot)
        if (parameters[slot].name == parameter) return &parameters[slot];
    return nullptr;
}

bool AudioMixers::SetFloat(const AudioMixer& mixer, std::string_view parameter, float db) {
    int m = 0;
    std::size_t slot = 0;
    // NaN is refused here because clamp would let it through and it would spread into the gains;
    // infinities are simply clamped to the range.
    if (std::isnan(db) || !Find(mixer, parameter, m, slot)) return false;
    values_[static_cast<std::size_t>(m)][slot] = std::clamp(db, kSilenceDb, kMaxDb);
    Recompute();
    return true;
}

bool AudioMixers::GetFloat(const AudioMixer& mixer, std::string_view parameter, float& db) const {
    int m = 0;
    std::size_t slot = 0;
    if (!Find(mixer, parameter, m, slot)) return false;
    db = values_[static_cast<std::size_t>(m)][slot];
    return true;
}

// An unset handle and a name this layout lacks both fall back to group 0, so the result is never
// negative.
int AudioMixers::Resolve(const MixerGroup& group) const {
    if (!group.IsSet()) return 0;
    if (group.layout == layout_) return group.index;
    return std::max(layout_->FindGroup(group.Name()), 0);
}

float AudioMixers::GroupGain(int group) const {
    return gains_[static_cast<std::size_t>(group)];
}

// The nearest group with a band-pass wins, starting with the group itself; filters up the chain
// are not combined. The pointer refers into the layout.
const BandPass* AudioMixers::GroupFilter(int group) const {
    for (int g = group; g >= 0; g = layout_->Groups()[static_cast<std::size_t>(g)].parent)
        if (const auto& pass = layout_->Groups()[static_cast<std::size_t>(g)].bandPass) return &*pass;
    return nullptr;
}

// One group with reverb off anywhere up the chain cuts the send for everything below it.
bool AudioMixers::GroupFeedsReverb(int group) const {
    for (int g = group; g >= 0; g = layout_->Groups()[static_cast<std::size_t>(g)].parent)
        if (!layout_->Groups()[static_cast<std::size_t>(g)].reverb) return false;
    return true;
}

// Passing no value removes the group's own limiter, so GroupLimiter finds the parent's again.
void AudioMixers::SetLimiter(const MixerGroup& group, std::optional<PeakLimit> limit) {
    limiters_[static_cast<std::size_t>(Resolve(group))] = limit;
}

// The pointer refers into limiters_, so a later SetLimiter on that same group changes or ends what
// it points to.
const PeakLimit* AudioMixers::GroupLimiter(int group) const {
    for (int g = group; g >= 0; g = layout_->Groups()[static_cast<std::size_t>(g)].parent)
        if (const auto& limit = limiters_[static_cast<std::size_t>(g)]) return &*limit;
    return nullptr;
}

// Parameters on the same group add up in decibels before conversion: -15 and -5 make -20 dB, a
// gain of 0.1. Gains then multiply down the tree, so under a parent at 0.5 that group ends at
// 0.05, and a silent parent silences all its descendants.
void AudioMixers::Recompute() {
    const auto& groups = layout_->Groups();
    std::vector<float> db(groups.size(), 0.0f);
    for (std::size_t m = 0; m < layout_->Mixers().size(); ++m) {
        const auto& parameters = layout_->Mixers()[m].parameters;
        for (std::size_t p = 0; p < parameters.size(); ++p)
            db[static_cast<std::size_t>(parameters[p].group)] += values_[m][p];
    }
    // Parents come before their children in the file, so one pass suffices.
    gains_.assign(groups.size(), 1.0f);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const float own = DecibelsToGain(db[g]);
        gains_[g] = groups[g].parent < 0 ? own : own * gains_[static_cast<std::size_t>(groups[g].parent)];
    }
}

}  // namespace nc
