// The frame-time histogram reads back the figures a sorted record of every frame would give.
#include "engine/core/FrameTimeHistogram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace nc {
namespace {

// What --stats printed before: the sample of rank floor(q * n) in a sorted copy of all of them.
double SortedQuantile(std::vector<double> v, double q) {
    // Sorts its own copy, so the caller's record keeps its order. The record must not be empty, as
    // there would be no sample to return.
    std::sort(v.begin(), v.end());
    // For 600 samples the 0.99 quantile is index 594. The clamp matters at q = 1, where the rank
    // equals the size and would point one past the end.
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

// The name also becomes the suffix of the generated test, so it must be unique and made only of
// letters, digits and underscores.
struct Distribution {
    std::string name;
    int count;
    std::function<double(std::mt19937&)> sample;
};

class FrameTimeHistogramTest : public ::testing::TestWithParam<Distribution> {};

TEST_P(FrameTimeHistogramTest, MedianAndP99MatchTheSortedRecordWithinABucket) {
    const Distribution& d = GetParam();
    // A fixed seed, so a failure repeats with the same samples.
    std::mt19937 random(7);
    std::vector<double> all;
    FrameTimeHistogram histogram;
    for (int i = 0; i < d.count; ++i) {
        all.push_back(d.sample(random));
        histogram.Add(all.back());
    }
    ASSERT_EQ(histogram.Count(), static_cast<std::uint64_t>(d.count));
    // Buckets grow by a constant factor, so the error allowed is a ratio: half a bucket is the
    // square root of the growth. If the growth were 1.21, a reading could be off by a factor of
    // 1.1 either way. The extra 1.0001 absorbs rounding.
    const double halfBucket = std::sqrt(FrameTimeHistogram::kGrowth) * 1.0001;
    for (double q : {0.5, 0.99}) {
        const double exact = SortedQuantile(all, q);
        const double read = histogram.Quantile(q);
        EXPECT_LE(read, exact * halfBucket) << "q " << q;
        EXPECT_GE(read, exact / halfBucket) << "q " << q;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FrameTimeHistogramTest,
    ::testing::Values(
        Distribution{"OneFrame", 1, [](std::mt19937&) { return 16.7; }},
        Distribution{"Steady60Hz", 600, [](std::mt19937&) { return 16.6667; }},
        Distribution{"Uniform", 5000,
                     [](std::mt19937& r) { return std::uniform_real_distribution<double>(20.0, 40.0)(r); }},
        Distribution{"RareSpikes", 3000,
                     [](std::mt19937& r) {
                         // One frame in 50 is a spike, about 2 percent, so the 0.99 quantile lands
                         // among the spikes while the median stays at 28.
                         return std::uniform_int_distribution<int>(0, 49)(r) == 0 ? 1200.0 : 28.0;
                     }},
        Distribution{"LongTail", 4000,
                     [](std::mt19937& r) { return 10.0 + std::exponential_distribution<double>(0.2)(r); }},
        Distribution{
            "HeadlessMicroseconds", 2000,
            [](std::mt19937& r) { return std::uniform_real_distribution<double>(0.0004, 0.0009)(r); }},
        Distribution{"Bimodal", 2001,
                     [](std::mt19937& r) { return std::bernoulli_distribution(0.5)(r) ? 8.0 : 33.0; }}),
    [](const ::testing::TestParamInfo<Distribution>& info) { return info.param.name; });

// Storage is fixed: nothing on the heap that could grow with the run.
static_assert(std::is_trivially_copyable_v<FrameTimeHistogram>);

// A run of any length reads back the same figures as a short one.
TEST(FrameTimeHistogram, LongRunsKeepTheirFiguresInFixedStorage) {
    FrameTimeHistogram shortRun, longRun;
    for (int i = 0; i < 100; ++i) shortRun.Add(20.0 + i * 0.1);
    for (int repeat = 0; repeat < 20000; ++repeat)
        for (int i = 0; i < 100; ++i) longRun.Add(20.0 + i * 0.1);
    EXPECT_EQ(longRun.Count(), 2000000u);
    // Ranks grow with the count: 50 of 100 and 1,000,000 of 2,000,000 both fall on the sample
    // 25.0, so both runs must read the same bucket.
    EXPECT_DOUBLE_EQ(longRun.Quantile(0.5), shortRun.Quantile(0.5));
    EXPECT_DOUBLE_EQ(longRun.Quantile(0.99), shortRun.Quantile(0.99));
}

TEST(FrameTimeHistogram, EmptyAndClearedReadZeroAndOutOfRangeTimesLandInTheEndBuckets) {
    FrameTimeHistogram h;
    EXPECT_EQ(h.Quantile(0.5), 0.0);
    h.Add(0.0);
    h.Add(1e9);
    EXPECT_LT(h.Quantile(0.0), FrameTimeHistogram::kMinMs * FrameTimeHistogram::kGrowth);
    // With two samples the rank is floor(1.98) = 1, the larger one, so this reads the top bucket.
    EXPECT_GT(h.Quantile(0.99), FrameTimeHistogram::kMaxMs / FrameTimeHistogram::kGrowth);
    h.Clear();
    EXPECT_EQ(h.Count(), 0u);
    EXPECT_EQ(h.Quantile(0.99), 0.0);
}

}  // namespace
}  // namespace nc
