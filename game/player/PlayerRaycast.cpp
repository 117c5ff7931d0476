// The objective tracker's banner, mission marks and end of the maze.
#include "game/player/PlayerRaycast.h"

#include "engine/audio/AudioCodecs.h"
#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/Register.h"
#include "game/ads/MediationSdk.h"
#include "game/flow/LoadingManager.h"
#include "game/levels/backroom/BookNoteManager.h"
#include "game/levels/backroom/keypadManager.h"
#include "game/player/PlayerInputs.h"

namespace nc {

PlayerRaycast* PlayerRaycast::instance = nullptr;

NC_COMPONENT(PlayerRaycast, NC_OP(ShowObjectiveDone))
NC_STATIC(PlayerRaycast, instance)

namespace {

// Colours count as equal when their four channels' squared differences sum below this.
bool SameColour(const Color& a, const Color& b) {
    const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

}  // namespace

PlayerRaycast::~PlayerRaycast() {
    if (instance == this) instance = nullptr;
}

void PlayerRaycast::ShowObjectiveDone() {
    objectiveDone->SetActive(true);
    hintSrc->PlayOneShot(showObjectiveDoneSound);
    StartSequence(HideObjectiveDone());
}

Sequence PlayerRaycast::HideObjectiveDone() {
    co_await WaitSeconds(kBannerSeconds);
    objectiveDone->SetActive(false);
}

void PlayerRaycast::SetBackroomFirstMissionDone() {
    MarkMissionDone(*firstMission, *lockerFirstMission, *unlockFirstMission);
}

void PlayerRaycast::SetBackroomSecondMission() {
    MarkMissionDone(*secondMission, *lockerSecondMission, *unlockSecondMission);
}

void PlayerRaycast::MarkMissionDone(ui::Image& line, SceneObject& locker, SceneObject& unlocked) {
    if (SameColour(line.color, missionDoneColor)) return;  // already marked
    line.SetColor(missionDoneColor);
    hintSrc->PlayOneShot(writeInBookSound);
    bookNoteManager->ShowNotificationBook();
    notificationImage->SetActive(true);
    // An entry the player already revealed some other way stays as it is.
    if (locker.ActiveSelf()) {
        locker.SetActive(false);
        unlocked.SetActive(true);
    }
}

Sequence PlayerRaycast::LoadEndLevel() {
    co_await WaitSeconds(kEndDelaySeconds);
    ads->ShowAd();
    LoadingManager::LoadThroughLoadingScreen(Context().engine, kEndScene);
}

}  // namespace nc
