// The call's timeline: ring 7 s after the opening, then the call as a chain of sequences.
#include "game/levels/bedroom/SmartPhoneManager.h"

#include "engine/audio/AudioCodecs.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "game/levels/bedroom/StartBedRoomSceneManager.h"
#include "game/player/FirstPersonController.h"
#include "game/player/PlayerRaycast.h"

namespace nc {

NC_COMPONENT(SmartPhoneManager, NC_OP(CallOn))

namespace {

void SetControl(bool on) {
    FirstPersonController::canMove = on;
    FirstPersonController::canLook = on;
}

void PlayOn(SoundSource& src, const std::shared_ptr<SoundClip>& clip) {
    src.SetClip(clip);
    src.Play();
}

}  // namespace

void SmartPhoneManager::OnCreate() {
    // The call shows two subtitle lines; a scene with fewer would fail in the middle of the call.
    if (callTexts.size() < 2)
        Log::Error("SmartPhoneManager on " + Owner().Path() + ": callTexts needs two subtitle lines, has " +
                   std::to_string(callTexts.size()) + "; the missing ones are left out");
}

void SmartPhoneManager::ShowSubtitle(std::size_t line, bool shown) {
    if (line < callTexts.size()) callTexts[line]->SetActive(shown);
}

void SmartPhoneManager::Tick() {
    if (canInteractWithPhone || !StartBedRoomSceneManager::isStartSceneEnd || callStart) return;
    StartSequence(CallPlayer());
    callStart = true;
}

Sequence SmartPhoneManager::CallPlayer() {
    co_await WaitSeconds(kRingDelaySeconds);
    phoneSrc->SetClip(phoneRingtoneClip);
    phoneSrc->Play();
    phoneSrc->loop = true;
    canInteractWithPhone = true;
}

void SmartPhoneManager::CallOn() {
    // The ray only answers a ringing phone once; a call from anywhere else is held to the same rule.
    if (!canInteractWithPhone || callon) return;
    ambiant->ComposeAmbient();
    SetControl(false);
    phoneSrc->loop = false;
    PlayOn(*phoneSrc, clickPhoneSound);
    playerUI->SetActive(false);
    callUI->SetActive(true);
    callon = true;
    StartSequence(PlayCall());
}

Sequence SmartPhoneManager::PlayCall() {
    co_await WaitSeconds(kFirstLineSeconds);
    ShowSubtitle(0, true);
    PlayOn(*playerVoiceSrc, hello1Clip);
    StartSequence(PlayScarySound());
}

Sequence SmartPhoneManager::PlayScarySound() {
    co_await WaitSeconds(kScarySeconds);
    ShowSubtitle(0, false);
    ShowSubtitle(1, true);
    PlayOn(*phoneSrc, scaryClip);
    StartSequence(PlayHangOutSound());
}

Sequence SmartPhoneManager::PlayHangOutSound() {
    co_await WaitSeconds(scaryClip->Length() * 0.5f);
    PlayOn(*phoneSrc, hangOutClip);
    PlayOn(*playerVoiceSrc, hello2Clip);
    StartSequence(EndCall());
}

Sequence SmartPhoneManager::EndCall() {
    co_await WaitSeconds(hangOutClip->Length() * 0.5f);
    ambiant->RestAmbient();
    PlayOn(*phoneSrc, clickPhoneSound);
    PlayOn(*playerVoiceSrc, reallyClip);
    playerUI->SetActive(true);
    ShowSubtitle(1, false);
    callUI->SetActive(false);
    SetControl(true);
    callEnd = true;
    PlayerRaycast::instance->ShowObjectiveDone();
}

}  // namespace nc
