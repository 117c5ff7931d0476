// The two looks of the option pages' choice buttons (active and normal), shared by every choice
// button of a page, and the button each group last painted active.
#pragma once

#include "engine/core/Object.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

#include <memory>

namespace nc {

class ButtonActiveManager;

class ActiveButton : public Component {
    NC_COMPONENT_BODY(ActiveButton)
public:
    NC_FIELD(std::shared_ptr<Texture2D>, activeSprite);
    NC_FIELD(std::shared_ptr<Texture2D>, defSprite);
    NC_FIELD(Color, activeColor){1.0f, 1.0f, 1.0f, 1.0f};
    NC_FIELD(Color, defColor){1.0f, 1.0f, 1.0f, 1.0f};
    NC_FIELD(ButtonActiveManager*, effectLastBtn) = nullptr;
    NC_FIELD(ButtonActiveManager*, graphiqueLastBtn) = nullptr;
    NC_FIELD(ButtonActiveManager*, langugeLastBtn) = nullptr;

    void ActiveImageBtn(ui::Image* btnImage);
    void ActiveTextBtn(ui::TextLabel* btnText);
    void DeactiveLastEffectActive() { Deactivate(effectLastBtn); }
    void DeactiveLastGraphiqueActive() { Deactivate(graphiqueLastBtn); }
    void DeactiveLastLanagugeActive() { Deactivate(langugeLastBtn); }

private:
    // A group that has shown no choice yet has nothing to return to the normal look.
    void Deactivate(ButtonActiveManager* button);
};

}  // namespace nc
