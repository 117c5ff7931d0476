// How the physics module's field types are read from scene data. Included by the sources that
// register fields of these types.
#pragma once

#include "engine/core/Codec.h"
#include "engine/physics/LayerMask.h"

namespace nc {

template <>
struct Codec<LayerMask> : ValueCodec<LayerMask> {
    static bool Read(const Json& j, LayerMask& v, const ParseContext& ctx, std::string& e);
    static Json Write(LayerMask v) { return v.bits; }
};

}  // namespace nc
