// A menu button's pointer feedback: its picture swapped, its label's colour changed and a click
// sound, each through the operations its pointer events are bound to.
#pragma once

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

#include <memory>
#include <vector>

namespace nc {

class ButtonInteractController : public Component {
    NC_COMPONENT_BODY(ButtonInteractController)
public:
    NC_FIELD(std::vector<ui::Image*>, buttonImg);
    NC_FIELD(Color, hoverColor){1.0f, 1.0f, 1.0f, 1.0f};
    NC_FIELD(Color, normalColor){1.0f, 1.0f, 1.0f, 1.0f};
    NC_FIELD(Color, textColor){0.0f, 0.0f, 0.0f, 0.0f};  // the colour ChangeTextColor paints next
    NC_FIELD(SoundSource*, uISrc) = nullptr;
    NC_FIELD(int, buttonIndex) = 0;  // the entry of buttonImg that ChangeButtonSprite changes

    void ButtonIndex(int index) { buttonIndex = index; }
    void ChangeButtonSprite(std::shared_ptr<Texture2D> image);
    void TriggerClickSound(std::shared_ptr<SoundClip> clip);
    void SetColorHoverText() { textColor = hoverColor; }
    void SetColorNormalText() { textColor = normalColor; }
    void ChangeTextColor(ui::TextLabel* text);
};

}  // namespace nc
