// Registration of the camera image effects; the renderer reads them when it composes the frame.
#include "engine/render/ImageEffects.h"

namespace nc {

NC_COMPONENT(BrightnessContrastGamma, NC_FIELD(brightness), NC_FIELD(contrast), NC_FIELD(gamma))
NC_COMPONENT(Frost, NC_FIELD(scale))
NC_COMPONENT(Technicolor, NC_FIELD(amount))

}  // namespace nc
