// Light components: their registration (the renderer finds the active ones through the scene).
#include "engine/render/Light.h"

#include "engine/core/Register.h"
#include "engine/render/RenderCodecs.h"

namespace nc {

NC_COMPONENT(Light)

}  // namespace nc
