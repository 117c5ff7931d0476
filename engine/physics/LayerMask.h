// Layers of colliders and the masks that queries filter them by.
#pragma once

#include "engine/core/CodecFwd.h"

#include <cstdint>

namespace nc {

inline constexpr int kLayerCount = 32;
// Colliders on this layer are skipped by rays cast with the default mask (helpers, the player's
// own hit boxes), while overlaps and sweeps still see them.
inline constexpr int kIgnoreRaycastLayer = 2;

// One bit per layer. In scene data: a list of layer numbers ([0, 8]) or a whole bit mask.
struct LayerMask {
    std::uint32_t bits = ~0u;

    static constexpr LayerMask All() { return {~0u}; }
    static constexpr LayerMask DefaultRaycast() { return {~(1u << kIgnoreRaycastLayer)}; }
    static constexpr LayerMask Of(int layer) { return {1u << layer}; }
    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < kLayerCount && (bits >> layer) & 1u;
    }
    constexpr bool operator==(const LayerMask&) const = default;
};

template <>
struct Codec<LayerMask>;

}  // namespace nc
