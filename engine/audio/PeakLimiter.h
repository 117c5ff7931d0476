// A look-ahead peak limiter on 16-bit samples: the gain dips ahead of every peak above the cap so that
// no sample leaves louder than it, then recovers slowly, so a loud hit is held down without a click.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nc {

struct PeakLimit {
    float capDb = 0.0f;            // dBFS that no sample exceeds
    float attackSeconds = 0.005f;  // how far ahead of a peak the gain starts to fall
    float releaseSeconds = 0.25f;  // how long the gain takes to come back from silence to full
    bool operator==(const PeakLimit&) const = default;
};

// Limits interleaved `samples` of `channels` at `rate` in place; every sample ends at or under the cap.
void LimitPeaks(std::vector<std::int16_t>& samples, int channels, int rate, const PeakLimit& limit);

}  // namespace nc
