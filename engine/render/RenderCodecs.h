// How the renderer's field types are read from scene data: enums by name, meshes and materials.
// Included by the sources that register fields of these types.
#pragma once

#include "engine/core/Codec.h"
#include "engine/geometry/MeshCodec.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"

namespace nc {

inline constexpr const char* kCameraClearNames[] = {"skybox", "color", "depth", "nothing"};
template <>
struct Codec<CameraClear> : NamedEnumCodec<CameraClear, kCameraClearNames, 4> {};

inline constexpr const char* kLightTypeNames[] = {"directional", "point", "spot"};
template <>
struct Codec<LightType> : NamedEnumCodec<LightType, kLightTypeNames, 3> {};

inline constexpr const char* kLightBakeNames[] = {"realtime", "baked", "mixed"};
template <>
struct Codec<LightBake> : NamedEnumCodec<LightBake, kLightBakeNames, 3> {};

// A material value in a scene; repeated pieces share theirs through a prefab.
template <>
struct Codec<std::shared_ptr<Material>> {
    static bool Parse(const Json& j, Apply<std::shared_ptr<Material>>& out, const ParseContext& ctx,
                      std::string& error);
    static Json Write(const std::shared_ptr<Material>& v);
};

}  // namespace nc
