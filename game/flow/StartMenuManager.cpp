// The title prompt and its hand-over to the main menu.
#include "game/flow/StartMenuManager.h"

#include "engine/audio/AudioCodecs.h"

#include "engine/core/Context.h"
#include "engine/core/Register.h"
#include "engine/input/Input.h"

namespace nc {

// Each tick looks for a key press until one comes, then starts the prompt's fade and a sequence
// that swaps the prompt for the menu; isActive keeps this to a single run.
NC_COMPONENT(StartMenuManager)

void StartMenuManager::OnStart() {
    if (Input* input = Context().Find<Input>()) input->SetCursorLocked(false);
}

void StartMenuManager::Tick() {
    if (isActive || !Context().Get<Input>().AnyKeyDown()) return;
    pressAnyKeyAlpha->Fade(0.0f, kFadeSeconds);
    StartSequence(ShowMainMenu());
    isActive = true;
}

Sequence StartMenuManager::ShowMainMenu() {
    // As long as the fade, so the prompt is switched off only once it has faded.
    co_await WaitSeconds(kFadeSeconds);
    menu->SetActive(true);
    pressAnykeyObj->SetActive(false);
    menuMusicSrc->outputAudioMixerGroup = music;
}

}  // namespace nc
