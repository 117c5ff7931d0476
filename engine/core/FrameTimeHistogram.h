// Frame times kept in constant memory, so that medians and percentiles cost nothing over long runs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace nc {

// Buckets grow by 1 % from 0.1 microseconds to 100 seconds: a figure read back is within half a
// bucket (0.5 %) of the true one, whether it is a headless loop's microsecond or a stalled frame.
class FrameTimeHistogram {
public:
    void Add(double ms);
    void Clear();
    std::uint64_t Count() const { return count_; }
    // The time of rank floor(q * count) in increasing order (q in 0..1); 0 when empty.
    double Quantile(double q) const;

    static constexpr double kMinMs = 1e-4;
    static constexpr double kMaxMs = 1e5;
    static constexpr double kGrowth = 1.01;
    static constexpr std::size_t kBuckets = 2083;  // log(kMaxMs / kMinMs) / log(kGrowth), rounded up

private:
    std::array<std::uint64_t, kBuckets> counts_{};
    std::uint64_t count_ = 0;
};

}  // namespace nc
