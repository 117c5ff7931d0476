// Painting choice buttons active, and returning a group's last one to the normal look.
#include "game/settings/ActiveButton.h"

#include "engine/core/Register.h"
#include "engine/render/RenderCodecs.h"
#include "game/settings/ButtonActiveManager.h"

namespace nc {

NC_COMPONENT(ActiveButton, NC_OP(ActiveImageBtn), NC_OP(ActiveTextBtn), NC_OP(DeactiveLastEffectActive),
             NC_OP(DeactiveLastGraphiqueActive), NC_OP(DeactiveLastLanagugeActive))

void ActiveButton::ActiveImageBtn(ui::Image* btnImage) {
    btnImage->sprite = activeSprite;
}

void ActiveButton::ActiveTextBtn(ui::TextLabel* btnText) {
    btnText->color = activeColor;
}

void ActiveButton::Deactivate(ButtonActiveManager* button) {
    if (!button) return;
    button->isActive = false;
    button->imageBtn->sprite = defSprite;
    button->textBtn->color = defColor;
}

}  // namespace nc
