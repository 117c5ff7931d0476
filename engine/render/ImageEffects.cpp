// Registration of the camera image effects; the renderer reads them when it composes the frame.
#include "engine/render/ImageEffects.h"

#include "engine/core/Register.h"

namespace nc {

NC_COMPONENT(BrightnessContrastGamma)
NC_COMPONENT(Frost)
NC_COMPONENT(Technicolor)

}  // namespace nc
