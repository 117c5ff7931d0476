// A group of interface elements: its alpha multiplies everything under it, and a group that is
// invisible (alpha 0) or not interactable takes no pointer or focus.
#pragma once

#include "engine/core/Object.h"

namespace nc::ui {

class UiGroup : public Component {
    NC_COMPONENT_BODY(UiGroup)
public:
    NC_FIELD(float, alpha) = 1.0f;
    NC_FIELD(bool, interactable) = true;

    // Fades the alpha to `to` over `duration` seconds of game time, replacing a fade under way.
    // An inactive group cannot run it and takes the end value at once.
    void Fade(float to, float duration);
    void SetAlpha(float value) { alpha = value; }
    void Show() { alpha = 1.0f; }
    void Hide() { alpha = 0.0f; }

private:
    Sequence FadeAlpha(float to, float duration);
};

// Below this an element counts as invisible: it is not drawn and takes no pointer.
inline constexpr float kInvisibleAlpha = 0.001f;

// The product of the alphas of the groups on the object and above it.
float GroupAlpha(const SceneObject& object);
// Shown and reachable: active, under a canvas, every group above visible and interactable.
bool ReachableInInterface(const SceneObject& object);

}  // namespace nc::ui
