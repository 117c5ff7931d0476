// The scene's post-processing: while its object is active it adds bloom of bright (emissive)
// surfaces, tone mapping, vignette and film grain to the screen image.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/render/Roster.h"
#include "engine/render/Texture.h"

#include <memory>

namespace nc {

class PostProcessing : public Component {
    NC_COMPONENT_BODY(PostProcessing)
public:
    bool toneMapping = true;
    float exposure = 1.0f;
    float bloomIntensity = 0.6f;
    float bloomThreshold = 1.0f;  // linear brightness above which surfaces glow
    float vignette = 0.35f;       // 0..1
    float vignetteSmoothness = 0.45f;
    float grain = 0.12f;                      // 0..1
    std::shared_ptr<Texture2D> grainTexture;  // tiling noise; no grain without it

    void OnEnable() override;
    void OnDisable() override;
    ~PostProcessing() override;
};

}  // namespace nc
