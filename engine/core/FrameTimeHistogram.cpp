// Log-spaced buckets of frame times and the quantiles read back from them.
#include "engine/core/FrameTimeHistogram.h"

#include <algorithm>
#include <cmath>

namespace nc {

namespace {
const double kLogGrowth = std::log(FrameTimeHistogram::kGrowth);
}  // namespace

void FrameTimeHistogram::Add(double ms) {
    const double steps = std::log(std::max(ms, kMinMs) / kMinMs) / kLogGrowth;
    const auto bucket = static_cast<std::size_t>(std::min(steps, static_cast<double>(kBuckets - 1)));
    ++counts_[bucket];
    ++count_;
}

void FrameTimeHistogram::Clear() {
    counts_.fill(0);
    count_ = 0;
}

double FrameTimeHistogram::Quantile(double q) const {
    if (count_ == 0) return 0.0;
    const auto rank = std::min(count_ - 1, static_cast<std::uint64_t>(std::clamp(q, 0.0, 1.0) * count_));
    std::uint64_t seen = 0;
    std::size_t bucket = 0;
    for (; bucket + 1 < kBuckets; ++bucket) {
        seen += counts_[bucket];
        if (seen > rank) break;
    }
    // The middle of the bucket in log terms halves the worst error.
    return kMinMs * std::pow(kGrowth, static_cast<double>(bucket) + 0.5);
}

}  // namespace nc
