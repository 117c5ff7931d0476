// splitmix64: one state word, good enough spread for game randomness, and identical everywhere.
#include "engine/core/Random.h"

namespace nc {

std::uint64_t Random::Next() {
    // The step is odd and wraps, so the state passes through all 2^64 values before repeating.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int Random::Range(int minInclusive, int maxExclusive) {
    // Returns without drawing, so the state stays put and the modulo never sees zero.
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened before subtracting, since a span such as INT_MIN to INT_MAX overflows int.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(Next() % span));
}

float Random::Value() {
    // Keeps the top 24 bits, which a float holds exactly; 16777215 / 16777215 gives 1.
    return static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

}  // namespace nc
