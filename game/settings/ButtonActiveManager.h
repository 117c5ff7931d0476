// One choice button of an option page (a quality level, an effects switch position or a language):
// paints itself active while it stands for the current choice, and tells its group so.
#pragma once

#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "game/settings/ActiveButton.h"

namespace nc {

class ButtonActiveManager : public Component {
    NC_COMPONENT_BODY(ButtonActiveManager)
public:
    NC_FIELD(ActiveButton*, activeButton) = nullptr;
    NC_FIELD(ui::Image*, imageBtn) = nullptr;
    NC_FIELD(ui::TextLabel*, textBtn) = nullptr;
    NC_FIELD(bool, isActive) = false;
    NC_FIELD(bool, isGraphique) = false;
    NC_FIELD(bool, isEffect) = false;
    NC_FIELD(bool, isLanguage) = false;  // every button of neither other group counts as a language button
    NC_FIELD(int, buttonIndex) = 0;      // the quality level or the stored "effect" value it stands for

    void Tick() override;
    void ActiveBtn() { isActive = !isActive; }

private:
    bool StoredEquals(const char* key) const;
};

}  // namespace nc
