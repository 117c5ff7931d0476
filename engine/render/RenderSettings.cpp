// Scene lighting settings and the per-camera sky.
#include "engine/render/RenderSettings.h"

#include "engine/core/Register.h"
#include "engine/render/RenderCodecs.h"

namespace nc {

NC_COMPONENT(RenderSettings)
NC_COMPONENT(Skybox)

}  // namespace nc
