// The flash rule over luminance frames.
#include "FlashCount.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace nc::flash {

// Each channel is decoded to linear light before weighting, so grey 128 gives about 0.216, not
// 0.5.
float RelativeLuminance(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    auto linear = [](std::uint8_t c) {
        const float s = static_cast<float>(c) / 255.0f;
        return s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(r) + 0.7152f * linear(g) + 0.0722f * linear(b);
}

void FlashCounter::Add(double time, const std::vector<float>& luminance) {
    // The first frame only sets the reference and can't count as a change.
    if (extreme_.empty()) {
        extreme_ = luminance;
        return;
    }
    assert(luminance.size() == extreme_.size());
    std::size_t brighter = 0, darker = 0;
    for (std::size_t i = 0; i < luminance.size(); ++i) {
        const float now = luminance[i], then = extreme_[i];
        // A pixel going from 0.85 to 1.0 is skipped, though it moved by 0.15.
        if (std::min(now, then) >= kDarkerBelow) continue;
        if (now - then >= kChange) ++brighter;
        if (then - now >= kChange) ++darker;
    }
    largestShare_ = std::max(
        largestShare_, static_cast<float>(std::max(brighter, darker)) / static_cast<float>(luminance.size()));
    const auto least = static_cast<std::size_t>(std::ceil(kArea * static_cast<float>(luminance.size())));
    int change = 0;
    if (direction_ <= 0 && brighter >= least) change = +1;
    // Only a change opposite to the last one counts; before the first, either may, and darker wins
    // a tie.
    if (direction_ >= 0 && darker >= least && darker >= brighter) change = -1;
    if (change != 0) {
        changes_.push_back(time);
        direction_ = change;
        extreme_ = luminance;
        return;
    }
    // Keeping the furthest state lets slow fades add up: after a peak of 0.6, drifting down to
    // 0.45 counts.
    for (std::size_t i = 0; i < luminance.size(); ++i)
        extreme_[i] = direction_ > 0   ? std::max(extreme_[i], luminance[i])
                      : direction_ < 0 ? std::min(extreme_[i], luminance[i])
                                       : extreme_[i];
}

double FlashCounter::MostFlashesInASecond(double* from) const {
    std::size_t most = 0;
    for (std::size_t i = 0; i < changes_.size(); ++i) {
        // The binary search needs ascending times, so frames must be added in order; a change
        // exactly 1.0 s later falls outside.
        const auto end = std::lower_bound(changes_.begin() + static_cast<std::ptrdiff_t>(i), changes_.end(),
                                          changes_[i] + 1.0);
        const auto inside = static_cast<std::size_t>(end - changes_.begin()) - i;
        // The strict comparison keeps the earliest of equal seconds; with no changes, from stays
        // untouched.
        if (inside > most) {
            most = inside;
            if (from) *from = changes_[i];
        }
    }
    // Seven changes give 3.5 flashes.
    return static_cast<double>(most) / 2.0;
}

}  // namespace nc::flash
