// A slider: a value between a minimum and a maximum (0 to 1 by default), set by dragging, by the
// arrows while focused, or by code; its change event fires whenever the value changes, whoever
// moved it.
#pragma once

#include "engine/input/ScriptTargets.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiLayoutListener.h"

namespace nc::ui {

class RectTransform;

class Slider : public Selectable, public ScriptSlidable, public UiLayoutListener {
    NC_COMPONENT_BODY(Slider)
public:
    NC_FIELD(float, value) = 0.0f;
    NC_FIELD(float, minValue) = 0.0f;
    NC_FIELD(float, maxValue) = 1.0f;
    NC_FIELD(bool, wholeNumbers) = false;
    NC_FIELD(float, step) = 0.0f;  // above 0: the value snaps to minValue + n * step
    // Stretched from the left to the value, and placed at the value.
    NC_FIELD(RectTransform*, fillRect) = nullptr;
    NC_FIELD(RectTransform*, handleRect) = nullptr;
    NC_FIELD(EventList, onValueChanged);

    void OnCreate() override;
    void SetValue(float v);
    float Normalized() const;
    // A value written straight into the field (by the harness or an animation) is checked and
    // announced here, before the slider is laid out.
    void BeforeLayout() override;

    void PointerDown(const UiPointer& pointer) override;
    void PointerDrag(const UiPointer& pointer) override;
    bool Nudge(int direction) override;
    void ScriptSetValue(float v) override { SetValue(v); }

private:
    float Constrain(float v) const;
    void SetFromPointer(const UiPointer& pointer);
    void Announce();
    static constexpr int kMaxAnnounceRounds = 16;
    float announced_ = 0.0f;
    bool created_ = false;  // announced_ holds what listeners know
    bool announcing_ = false;
};

}  // namespace nc::ui
