// Lightning outside the bedroom window: now and then the moonlight flares in a few quick pulses and
// the night beyond the glass lights up.
#pragma once

#include "engine/core/Object.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"

namespace nc {

class LightningFlash : public Component {
    NC_COMPONENT_BODY(LightningFlash)
public:
    NC_FIELD(Light*,
             light) = nullptr;         // the light through the window; the one on this object when not linked
    NC_FIELD(Light*, fill) = nullptr;  // light thrown about the room by a flash (optional)
    NC_FIELD(MeshRenderer*, sky) = nullptr;  // the picture beyond the window (optional)
    NC_FIELD(float, minInterval) = 5.0f;     // seconds between strikes, drawn from this range
    NC_FIELD(float, maxInterval) = 13.0f;
    NC_FIELD(float, flashIntensity) = 5.0f;  // the light's intensity at the height of a flash
    NC_FIELD(float, fillIntensity) = 1.5f;   // the fill light's intensity then
    NC_FIELD(float, skyBrightness) = 4.0f;   // how many times brighter the sky picture gets then

    void OnStart() override;
    // One strike now (thunder or a scripted scare can call it); the storm goes on as before.
    void Strike();

private:
    Sequence Storm();
    Sequence Flash();
    Sequence SoftFlash();    // with reduced flashing
    void Show(float flash);  // 0 calm, 1 the height of a flash

    float baseIntensity_ = 0.0f;
    float baseFill_ = 0.0f;
    Color baseSky_ = Color::White();
};

}  // namespace nc
