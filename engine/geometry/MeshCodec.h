// How a mesh field is read from scene data. Included by the sources that register mesh fields.
#pragma once

#include "engine/core/Codec.h"
#include "engine/geometry/Mesh.h"

namespace nc {

// A mesh: a primitive name ("box") or a glTF path relative to the content folder.
template <>
struct Codec<std::shared_ptr<Mesh>> {
    static bool Parse(const Json& j, Apply<std::shared_ptr<Mesh>>& out, const ParseContext& ctx,
                      std::string& error);
    static Json Write(const std::shared_ptr<Mesh>& v);
};

}  // namespace nc
