// The comfort options page: how much the camera shakes, a limiter on the loudest scares and softer
// flashes, kept in the preference store and applied to the camera noise, the mixer and the flashes.
#pragma once

#include "engine/audio/MixerLayout.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"

#include <memory>

namespace nc {

class EngineContext;

class ComfortSettingsManager : public Component {
    NC_COMPONENT_BODY(ComfortSettingsManager)
public:
    NC_FIELD(ui::Slider*, shakeSlider) = nullptr;
    NC_FIELD(ui::TextLabel*, shakeTextValue) = nullptr;
    // Each switch is a pair of choice buttons, Off and On, painted like the graphics page's.
    NC_FIELD(SceneObject*, scareComfortOff) = nullptr;
    NC_FIELD(SceneObject*, scareComfortOn) = nullptr;
    NC_FIELD(SceneObject*, reduceFlashingOff) = nullptr;
    NC_FIELD(SceneObject*, reduceFlashingOn) = nullptr;
    NC_FIELD(std::shared_ptr<Texture2D>, activeSprite);
    NC_FIELD(std::shared_ptr<Texture2D>, defSprite);
    NC_FIELD(Color, activeColor) = Color::White();
    NC_FIELD(Color, defColor) = Color::White();
    NC_FIELD(MixerGroup, scareGroup);      // the group the stingers and jump scares play through
    NC_FIELD(float, scareCapDb) = -12.0f;  // their loudest peak while scare comfort is on

    static constexpr const char* kShakeKey = "shake";
    static constexpr const char* kScareComfortKey = "scarecomfort";
    static constexpr const char* kReduceFlashingKey = "reduceflashing";

    // The stored choices (defaults without a store): shake 0..1, the two switches.
    static float ShakeIntensity(const EngineContext& context);
    static bool ScareComfort(const EngineContext& context);
    static bool ReduceFlashing(const EngineContext& context);

    void OnStart() override;
    void SetShake();               // the shake slider's change handler
    void SetScareComfort(int on);  // 1 on, 0 off
    void SetReduceFlashing(int on);

private:
    void ApplyShake(float intensity);
    void ApplyScareComfort(bool on);
    void PaintSwitch(SceneObject* off, SceneObject* on, bool value);
    void PaintButton(SceneObject* button, bool active);
};

}  // namespace nc
