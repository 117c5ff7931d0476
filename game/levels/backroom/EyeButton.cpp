// The eye follows the invisibility flag once a frame.
#include "game/levels/backroom/EyeButton.h"

#include "engine/core/Register.h"

namespace nc {

NC_COMPONENT(EyeButton)

void EyeButton::LateTick() {
    eye->sprite = invisibleManager->isPlayerInvisible ? closedSprite : openSprite;
}

}  // namespace nc
