// The title screen of the main-menu scene: a press-any-key prompt over the menu music; the first
// press fades the prompt out and brings up the main menu, and the music moves to its own group.
// The music is muted while the window is away, the rest of the sound plays on.
#pragma once

#include "engine/app/AppServices.h"
#include "engine/audio/MixerLayout.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Object.h"
#include "engine/ui/UiGroup.h"

namespace nc {

class StartMenuManager : public Component, public FocusListener {
    NC_COMPONENT_BODY(StartMenuManager)
public:
    NC_FIELD(SceneObject*, menu) = nullptr;  // the main menu's root, hidden until the prompt is gone
    NC_FIELD(ui::UiGroup*, pressAnyKeyAlpha) = nullptr;
    NC_FIELD(SceneObject*, pressAnykeyObj) = nullptr;
    NC_FIELD(SoundSource*, menuMusicSrc) = nullptr;  // started and looped by the scene, never here
    NC_FIELD(MixerGroup, music);
    NC_FIELD(bool, isActive) = false;  // the prompt has been answered in this visit of the scene

    static constexpr float kFadeSeconds = 1.5f;

    // A level may have left the cursor locked to the view; the menu needs the pointer.
    void OnStart() override;
    void Tick() override;
    void OnFocus(bool focused) override { menuMusicSrc->mute = !focused; }

private:
    Sequence ShowMainMenu();
};

}  // namespace nc
