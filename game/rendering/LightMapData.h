// Where a renderer's baked lighting sits in the level's lightmaps, kept with the scene.
#pragma once

#include "engine/core/Object.h"
#include "engine/render/MeshRenderer.h"

namespace nc {

struct RendererInfo {
    MeshRenderer* renderer = nullptr;
    int lightmapIndex = -1;
    Vec4 lightmapOffsetScale{1.0f, 1.0f, 0.0f, 0.0f};  // scale x, scale y, offset x, offset y
};

class LightMapData : public Component {
    NC_COMPONENT_BODY(LightMapData)
public:
    NC_FIELD(RendererInfo, m_RendererInfo);

    // Fills the record from this object's renderer; without one, only the renderer is cleared.
    void GetInfo();
};

template <>
struct Codec<RendererInfo>;

}  // namespace nc
