// Canvas scaling.
#include "engine/ui/Canvas.h"

#include "engine/core/Register.h"

#include <algorithm>
#include <cmath>

namespace nc::ui {

// Blends the two screen ratios as logarithms: 3840x1080 against 1920x1080 at 0.5 gives 1 and 0,
// hence 2^0.5, about 1.41; the floors of 1 keep them finite.
float Canvas::ScaleFor(float screenWidth, float screenHeight) const {
    const float w = std::log2(std::max(screenWidth, 1.0f) / std::max(referenceResolution.x, 1.0f));
    const float h = std::log2(std::max(screenHeight, 1.0f) / std::max(referenceResolution.y, 1.0f));
    const float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(w + (h - w) * t);
}

NC_COMPONENT(Canvas)

}  // namespace nc::ui
