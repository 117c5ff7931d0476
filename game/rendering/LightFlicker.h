// A tired fluorescent panel: its light shimmers and now and then stutters off and on, the panel with it.
#pragma once

#include "engine/core/Object.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"

#include <cstdint>
#include <memory>

namespace nc {

class LightFlicker : public Component {
    NC_COMPONENT_BODY(LightFlicker)
public:
    NC_FIELD(Light*, light) = nullptr;         // the panel's light; the one on this object when not linked
    NC_FIELD(MeshRenderer*, panel) = nullptr;  // the glowing panel, dark while the light is (optional)
    NC_FIELD(float, burstsPerMinute) = 3.0f;   // how often the tube starts to stutter
    NC_FIELD(float, burstLength) = 0.8f;       // seconds a stutter lasts, on average
    NC_FIELD(float, dimLevel) = 0.08f;         // share of the light left while it is off
    NC_FIELD(float, shimmer) = 0.05f;          // the steady unrest of the tube, as a share of the light

    void OnStart() override;

private:
    Sequence Hum();      // the steady shimmer, frame by frame
    Sequence Stutter();  // now and then a burst of dropouts
    float Next();  // 0..1 from this panel's own generator, so panels do not move the game's random draws
    void Show(bool dark);

    float baseIntensity_ = 1.0f;
    float level_ = 1.0f;  // with reduced flashing, the light's share eases toward its target
    std::shared_ptr<Material> glowing_;
    std::shared_ptr<Material> dark_;
    std::shared_ptr<Material> softDark_;  // the panel's dropout with reduced flashing
    std::uint32_t state_ = 1;
    bool off_ = false;
};

}  // namespace nc
