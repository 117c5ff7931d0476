// Picture swaps, label colours and the click sound of menu buttons.
#include "game/settings/ButtonInteractController.h"

#include "engine/audio/AudioCodecs.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/render/RenderCodecs.h"

#include <string>

namespace nc {

// The pointer events work in pairs through state kept on the component: ButtonIndex picks the
// entry that the next ChangeButtonSprite changes, and SetColorHoverText or SetColorNormalText
// picks the colour that the next ChangeTextColor paints. The choosing operation therefore has to
// be bound ahead of the one that uses it.
NC_COMPONENT(ButtonInteractController, NC_OP(ButtonIndex), NC_OP(ChangeButtonSprite),
             NC_OP(TriggerClickSound), NC_OP(SetColorHoverText), NC_OP(SetColorNormalText),
             NC_OP(ChangeTextColor))

void ButtonInteractController::ChangeButtonSprite(std::shared_ptr<Texture2D> image) {
    // An empty list refuses even the initial index 0; with two pictures, 0 and 1 pass and 2 is
    // logged and changes nothing.
    if (buttonIndex < 0 || buttonIndex >= static_cast<int>(buttonImg.size())) {
        Log::Warning("button " + Owner().Path() + ": no button image " + std::to_string(buttonIndex) +
                     " to change (it has " + std::to_string(buttonImg.size()) + ")");
        return;
    }
    buttonImg[static_cast<std::size_t>(buttonIndex)]->sprite = std::move(image);
}

void ButtonInteractController::TriggerClickSound(std::shared_ptr<SoundClip> clip) {
    uISrc->PlayOneShot(clip);
}

void ButtonInteractController::ChangeTextColor(ui::TextLabel* text) {
    text->color = textColor;
}

}  // namespace nc
