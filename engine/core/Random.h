// The seeded random source of an engine: a small, fully specified generator so that runs repeat on
// every platform.
#pragma once

#include <cstdint>

namespace nc {

class Random {
public:
    explicit Random(std::uint64_t seed = kDefaultSeed) : state_(seed) {}
    void Seed(std::uint64_t seed) { state_ = seed; }
    // A whole number in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // A real number in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive);
    float Value();  // in [0, 1]

private:
    static constexpr std::uint64_t kDefaultSeed = 0x9E3779B97F4A7C15ull;
    std::uint64_t Next();
    std::uint64_t state_;
};

}  // namespace nc
