// The invisibility button's eye: open while the player can be seen, shut while the ability hides
// them, drawn over the button's dark, draining disc.
#pragma once

#include "engine/core/Object.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "game/levels/backroom/PlayerInvisibleManager.h"

#include <memory>

namespace nc {

class EyeButton : public Component {
    NC_COMPONENT_BODY(EyeButton)
public:
    NC_FIELD(PlayerInvisibleManager*, invisibleManager) = nullptr;
    NC_FIELD(ui::Image*, eye) = nullptr;
    NC_FIELD(std::shared_ptr<Texture2D>, openSprite);
    NC_FIELD(std::shared_ptr<Texture2D>, closedSprite);

    // After every tick, so the eye shuts in the frame the ability starts and opens in the frame it ends.
    void LateTick() override;
};

}  // namespace nc
