// The scene's post-processing: while its object is active it adds bloom of bright (emissive)
// surfaces, tone mapping, vignette and film grain to the screen image.
#pragma once

#include "engine/core/Object.h"
#include "engine/render/Texture.h"

#include <memory>

namespace nc {

class PostProcessing : public Component {
    NC_COMPONENT_BODY(PostProcessing)
public:
    NC_FIELD(bool, toneMapping) = true;
    NC_FIELD(float, exposure) = 1.0f;
    NC_FIELD(float, bloomIntensity) = 0.6f;
    NC_FIELD(float, bloomThreshold) = 1.0f;  // linear brightness above which surfaces glow
    NC_FIELD(float, vignette) = 0.35f;       // 0..1
    NC_FIELD(float, vignetteSmoothness) = 0.45f;
    NC_FIELD(float, grain) = 0.12f;                      // 0..1
    NC_FIELD(std::shared_ptr<Texture2D>, grainTexture);  // tiling noise; no grain without it
};

}  // namespace nc
