// The running mixers: the values of their exposed decibel parameters, which hold for the life of
// the engine (across scene loads), and the gain each output group gives its voices.
#pragma once

#include "engine/audio/MixerLayout.h"
#include "engine/audio/PeakLimiter.h"

#include <optional>

#include <string_view>
#include <vector>

namespace nc {

class AudioMixers {
public:
    // At or below this a group is silent.
    static constexpr float kSilenceDb = -80.0f;
    static constexpr float kMaxDb = 20.0f;

    explicit AudioMixers(std::shared_ptr<const MixerLayout> layout);

    const MixerLayout& Layout() const { return *layout_; }
    AudioMixer Mixer(std::string_view name) const;
    MixerGroup Group(std::string_view name) const;  // unset when there is no such group

    // False when the mixer exposes no parameter of that name or the value is not a number; values
    // are held to -80..20 dB.
    bool SetFloat(const AudioMixer& mixer, std::string_view parameter, float db);
    bool GetFloat(const AudioMixer& mixer, std::string_view parameter, float& db) const;

    // This layout's index of a group value (values read against another copy of the file match by
    // name); the root when unset or unknown.
    int Resolve(const MixerGroup& group) const;
    float GroupGain(int group) const;
    const BandPass* GroupFilter(int group) const;  // the nearest band-pass up the tree, if any
    bool GroupFeedsReverb(int group) const;

    // A limiter on the sounds of a group and of the groups under it (none: off, the default). A
    // voice takes the limiter in place when it starts and keeps it to its end.
    void SetLimiter(const MixerGroup& group, std::optional<PeakLimit> limit);
    const PeakLimit* GroupLimiter(int group) const;  // the nearest up the tree, if any

private:
    const MixerLayout::Parameter* Find(const AudioMixer& mixer, std::string_view parameter, int& mixerIndex,
                                       std::size_t& slot) const;
    void Recompute();

    std::shared_ptr<const MixerLayout> layout_;
    std::vector<std::vector<float>> values_;          // per mixer, per parameter, decibels
    std::vector<float> gains_;                        // per group, linear, through its parents
    std::vector<std::optional<PeakLimit>> limiters_;  // per group
};

// 20 log10: decibels to a linear gain, with -80 dB and below silent.
float DecibelsToGain(float db);

}  // namespace nc
