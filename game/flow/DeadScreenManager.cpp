// The death screen's restart and picture swaps.
#include "game/flow/DeadScreenManager.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/render/RenderCodecs.h"
#include "game/ads/ScareHold.h"
#include "game/flow/LoadingManager.h"
#include "game/player/PlayerControl.h"

namespace nc {

// Starts with the screen and black panel hidden; the first show raises the screen and takes a hold
// on the player's control. Restart and MainMenu then run one timed sequence that differs only in
// its target scene. ChangeSprite acts on the button that buttonIndex names, so ActiveButtonIndex
// has to run before it.
NC_COMPONENT(DeadScreenManager, NC_OP(ShowDeadScreen), NC_OP(ActiveButtonIndex), NC_OP(ChangeSprite),
             NC_OP(Restart), NC_OP(MainMenu))

void DeadScreenManager::OnStart() {
    deadScreen->SetActive(false);
    blackPanelLast->SetActive(false);
}

void DeadScreenManager::ShowDeadScreen() {
    // The screen's own active flag is the latch, so the scare is marked once per showing.
    if (deadScreen->ActiveSelf()) return;  // the creature calls again and again while it holds the player
    deadScreen->SetActive(true);
    MarkScare(*this, "death");
    PlayerControl::Hold(Context(), ControlHold::DeathScreen);  // its buttons get the pointer
}

void DeadScreenManager::ChangeSprite(std::shared_ptr<Texture2D> picture) {
    // With two images, 0 and 1 pass, while -1 and 2 are logged and leave the pictures alone.
    if (buttonIndex < 0 || buttonIndex >= static_cast<int>(imageBtn.size())) {
        Log::Warning("death screen: no button image " + std::to_string(buttonIndex) + " to change (it has " +
                     std::to_string(imageBtn.size()) + ")");
        return;
    }
    imageBtn[static_cast<std::size_t>(buttonIndex)]->sprite = std::move(picture);
}

void DeadScreenManager::Restart() {
    blackPanelLast->SetActive(true);
    StartSequence(RestartBackRoomLevel());
}

void DeadScreenManager::MainMenu() {
    blackPanelLast->SetActive(true);
    StartSequence(LeaveFor(LoadingManager::kMainMenuScene));
}

Sequence DeadScreenManager::LeaveFor(int scene) {
    // The caller has already raised the black panel, which covers these 1.5 seconds.
    co_await WaitSeconds(kRestartDelaySeconds);
    LoadingManager::LoadThroughLoadingScreen(Context().engine, scene);
}

}  // namespace nc
