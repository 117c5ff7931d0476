// A small, fully specified generator (xoshiro-style splitmix) so that runs repeat on every platform.
#include "engine/core/Random.h"

namespace nc::Random {
namespace {

std::uint64_t state = 0x9E3779B97F4A7C15ull;

std::uint64_t Next() {
    // splitmix64: one state word, good enough spread for game randomness, and identical everywhere.
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

void Seed(std::uint64_t seed) {
    state = seed;
}

int Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(Next() % span));
}

float Value() {
    return static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

}  // namespace nc::Random
