// The root of an interface: it covers the screen and scales its elements from a reference
// resolution, so that a layout made for 1920x1080 fits any screen.
#pragma once

#include "engine/core/Object.h"

namespace nc::ui {

class Canvas : public Component {
    NC_COMPONENT_BODY(Canvas)
public:
    NC_FIELD(Vec2, referenceResolution){1920.0f, 1080.0f};
    // 0 follows the width, 1 the height; between them the scale blends in log space.
    NC_FIELD(float, matchWidthOrHeight) = 0.5f;
    NC_FIELD(int, sortOrder) = 0;  // canvases draw in increasing order, the highest on top

    float ScaleFor(float screenWidth, float screenHeight) const;
};

}  // namespace nc::ui
