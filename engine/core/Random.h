// The one seeded random source of the game.
#pragma once

#include <cstdint>

namespace nc::Random {

void Seed(std::uint64_t seed);
// A whole number in [minInclusive, maxExclusive); minInclusive when the range is empty.
int Range(int minInclusive, int maxExclusive);
// A real number in [minInclusive, maxInclusive].
float Range(float minInclusive, float maxInclusive);
float Value();  // in [0, 1]

}  // namespace nc::Random
