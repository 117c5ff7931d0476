// Full-screen image effects that sit on a camera's object; each works while its component is enabled.
#pragma once

#include "engine/core/Object.h"

namespace nc {

// Brightness, contrast (each -100..100, 0 neutral; +50 is 1.5 times as bright) and gamma (1 neutral).
class BrightnessContrastGamma : public Component {
    NC_COMPONENT_BODY(BrightnessContrastGamma)
public:
    NC_FIELD(float, brightness) = 0.0f;
    NC_FIELD(float, contrast) = 0.0f;
    NC_FIELD(float, gamma) = 1.0f;
};

// Ice creeping in from the screen edges, distorting and whitening the view; 0 none, 12.6 heavy.
class Frost : public Component {
    NC_COMPONENT_BODY(Frost)
public:
    NC_FIELD(float, scale) = 0.0f;
};

// The saturated three-strip film look; 0 none, about 0.85 strong, 1 full.
class Technicolor : public Component {
    NC_COMPONENT_BODY(Technicolor)
public:
    NC_FIELD(float, amount) = 0.0f;
};

}  // namespace nc
