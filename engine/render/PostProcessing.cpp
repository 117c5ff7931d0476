// Registration of the post-processing component.
#include "engine/render/PostProcessing.h"

#include "engine/core/Register.h"
#include "engine/render/RenderCodecs.h"

namespace nc {

NC_COMPONENT(PostProcessing)

}  // namespace nc
