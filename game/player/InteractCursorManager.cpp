// The cursor's two looks and its canvas following the control gate.
#include "game/player/InteractCursorManager.h"

#include "engine/core/Register.h"
#include "engine/render/RenderCodecs.h"
#include "engine/ui/RectTransform.h"
#include "game/player/FirstPersonController.h"

#include <cmath>

namespace nc {

NC_COMPONENT(InteractCursorManager, NC_OP(OnInteract), NC_OP(OutInteract), NC_OP(ToggleInteracteCursor),
             NC_OP(TogglePhoneInteractButton))

void InteractCursorManager::OnCreate() {
    if (const auto* rect = cursor->GetComponent<ui::RectTransform>()) fullSize_ = rect->size;
    ToggleInteracteCursor(false);
}

void InteractCursorManager::Tick() {
    cursorCanvas->SetActive(FirstPersonController::canMove);
}

void InteractCursorManager::OnInteract() {
    ToggleInteracteCursor(true);
    mobileInteractBtn->SetActive(true);
}

void InteractCursorManager::OutInteract() {
    ToggleInteracteCursor(false);
    mobileInteractBtn->SetActive(false);
}

void InteractCursorManager::ToggleInteracteCursor(bool show) {
    cursor->sprite = show ? interactImage : defaultCursorImg;
    const float scale = show ? kInteractScale : kDefaultScale;
    cursor->GetTransform().SetLocalScale({scale, scale, scale});
    // Interface layout goes by rectangles, not by transform scale: the size carries the scale's
    // magnitude (a mirrored round mark looks the same).
    if (auto* rect = cursor->GetComponent<ui::RectTransform>()) rect->size = fullSize_ * std::abs(scale);
}

}  // namespace nc
