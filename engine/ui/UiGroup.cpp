// Group alpha and its fade.
#include "engine/ui/UiGroup.h"

#include "engine/core/Context.h"
#include "engine/core/Register.h"
#include "engine/ui/Canvas.h"

#include <algorithm>

namespace nc::ui {

// Runs a group's alpha fade over frames and works out how visible and reachable an object is from
// the groups on it and on its ancestors. Fade stops the running sequences before anything else,
// since an old fade would overwrite the new alpha on its next frame. Both queries walk up the
// parents, skip disabled groups and clamp each alpha to 0..1 before multiplying.
void UiGroup::Fade(float to, float duration) {
    StopAllSequences();
    if (duration <= 0.0f || !IsActiveAndEnabled()) {
        alpha = to;
        return;
    }
    StartSequence(FadeAlpha(to, duration));
}

Sequence UiGroup::FadeAlpha(float to, float duration) {
    const float from = alpha;
    float elapsed = 0.0f;
    while (elapsed < duration) {
        co_await WaitFrame();
        elapsed += Context().time.deltaTime;
        // The cap makes a late frame land on the end value: 0.52 s into a 0.5 s fade counts as 1,
        // not 1.04.
        alpha = from + (to - from) * std::min(1.0f, elapsed / duration);
    }
}

float GroupAlpha(const SceneObject& object) {
    float alpha = 1.0f;
    for (const SceneObject* o = &object; o; o = o->Parent())
        for (const UiGroup* g : o->GetComponents<UiGroup>())
            if (g->Enabled()) alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
    return alpha;
}

bool ReachableInInterface(const SceneObject& object) {
    if (!object.ActiveInHierarchy()) return false;
    bool underCanvas = false;
    float alpha = 1.0f;
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        if (o->GetComponent<Canvas>()) underCanvas = true;
        for (const UiGroup* g : o->GetComponents<UiGroup>()) {
            if (!g->Enabled()) continue;
            if (!g->interactable) return false;
            alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
        }
    }
    // The product decides, not each group alone: two nested groups at 0.02 give 0.0004, which
    // counts as invisible.
    return underCanvas && alpha > kInvisibleAlpha;
}

NC_COMPONENT(UiGroup, NC_OP(SetAlpha), NC_OP(Show), NC_OP(Hide))

}  // namespace nc::ui
