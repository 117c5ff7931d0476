// The limiter's gain curve: the most each frame may pass, eased in ahead of peaks and out after them.
#include "engine/audio/PeakLimiter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace nc {

void LimitPeaks(std::vector<std::int16_t>& samples, int channels, int rate, const PeakLimit& limit) {
    const auto width = static_cast<std::size_t>(std::max(channels, 1));
    const std::size_t frames = samples.size() / width;
    if (frames == 0) return;
    const float cap = 32767.0f * std::pow(10.0f, std::min(limit.capDb, 0.0f) / 20.0f);
    // The most gain each frame may have: its loudest channel lands on the cap.
    std::vector<float> gain(frames, 1.0f);
    for (std::size_t f = 0; f < frames; ++f) {
        int peak = 0;
        for (std::size_t c = 0; c < width; ++c) peak = std::max(peak, std::abs(int{samples[f * width + c]}));
        if (static_cast<float>(peak) > cap) gain[f] = cap / static_cast<float>(peak);
    }
    // Backwards, the gain may fall into a peak no faster than the attack; forwards, it may rise after
    // one no faster than the release. Both only lower it, so every frame stays at or under its most.
    const float attackStep = 1.0f / std::max(1.0f, limit.attackSeconds * static_cast<float>(rate));
    const float releaseStep = 1.0f / std::max(1.0f, limit.releaseSeconds * static_cast<float>(rate));
    for (std::size_t f = frames - 1; f > 0; --f) gain[f - 1] = std::min(gain[f - 1], gain[f] + attackStep);
    for (std::size_t f = 1; f < frames; ++f) gain[f] = std::min(gain[f], gain[f - 1] + releaseStep);
    for (std::size_t f = 0; f < frames; ++f)
        for (std::size_t c = 0; c < width; ++c) {
            std::int16_t& s = samples[f * width + c];
            // Truncation toward zero keeps a sample on the cap from rounding over it.
            s = static_cast<std::int16_t>(static_cast<float>(s) * gain[f]);
        }
}

}  // namespace nc
