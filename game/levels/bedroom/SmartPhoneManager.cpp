// The call's timeline: ring 7 s after the opening, then the call as a chain of sequences.
#include "game/levels/bedroom/SmartPhoneManager.h"

#include "engine/audio/AudioCodecs.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "game/levels/bedroom/StartBedRoomSceneManager.h"
#include "game/player/PlayerControl.h"
#include "game/player/PlayerRaycast.h"

namespace nc {

// Runs the call as a chain in which each stage starts the next, so every wait counts from the end
// of the stage before. Tick starts the ring once the opening is over, CallOn takes the answer, and
// the later sequences play the voices and subtitles until EndCall gives control back. Flags shared
// between them keep the ring and the answer to one run each.
NC_COMPONENT(SmartPhoneManager, NC_OP(CallOn))

void SmartPhoneManager::OnCreate() {
    // The call shows two subtitle lines; a scene with fewer would fail in the middle of the call.
    if (callTexts.size() < 2)
        Log::Error("SmartPhoneManager on " + Owner().Path() + ": callTexts needs two subtitle lines, has " +
                   std::to_string(callTexts.size()) + "; the missing ones are left out");
}

void SmartPhoneManager::ShowSubtitle(std::size_t line, bool shown) {
    if (line < callTexts.size()) callTexts[line]->SetActive(shown);
}

void SmartPhoneManager::Show(const std::vector<SceneObject*>& objects, bool shown) {
    for (SceneObject* o : objects) o->SetActive(shown);
}

void SmartPhoneManager::Tick() {
    if (canInteractWithPhone || !StartBedRoomSceneManager::isStartSceneEnd || callStart) return;
    StartSequence(CallPlayer());
    // Set at once, because canInteractWithPhone turns true only after the ring delay; until then
    // each tick would start another CallPlayer.
    callStart = true;
}

Sequence SmartPhoneManager::CallPlayer() {
    co_await WaitSeconds(kRingDelaySeconds);
    phoneSrc->PlayClip(phoneRingtoneClip);
    phoneSrc->loop = true;
    Show(ringScreen, true);
    canInteractWithPhone = true;
}

void SmartPhoneManager::CallOn() {
    // The ray only answers a ringing phone once; a call from anywhere else is held to the same rule.
    if (!canInteractWithPhone || callon) return;
    ambiant->ComposeAmbient();
    PlayerControl::Hold(Context(), ControlHold::Call);
    // The ringtone left the source looping; without this the click would repeat.
    phoneSrc->loop = false;
    phoneSrc->PlayClip(clickPhoneSound);
    Show(ringScreen, false);
    Show(callScreen, true);
    playerUI->SetActive(false);
    callUI->SetActive(true);
    callon = true;
    StartSequence(PlayCall());
}

Sequence SmartPhoneManager::PlayCall() {
    co_await WaitSeconds(kFirstLineSeconds);
    ShowSubtitle(0, true);
    playerVoiceSrc->PlayClip(hello1Clip);
    StartSequence(PlayScarySound());
}

Sequence SmartPhoneManager::PlayScarySound() {
    co_await WaitSeconds(kScarySeconds);
    ShowSubtitle(0, false);
    ShowSubtitle(1, true);
    phoneSrc->PlayClip(scaryClip);
    StartSequence(PlayHangOutSound());
}

Sequence SmartPhoneManager::PlayHangOutSound() {
    // Half the clip, then the hang-up sound takes over the same source: a 6 s scaryClip gets 3 s.
    co_await WaitSeconds(scaryClip->Length() * 0.5f);
    phoneSrc->PlayClip(hangOutClip);
    playerVoiceSrc->PlayClip(hello2Clip);
    StartSequence(EndCall());
}

Sequence SmartPhoneManager::EndCall() {
    // From answer to release the hold lasts 1 + 3 s plus half of each clip: with clips of 6 s and
    // 4 s, 9 s.
    co_await WaitSeconds(hangOutClip->Length() * 0.5f);
    ambiant->RestAmbient();
    phoneSrc->PlayClip(clickPhoneSound);
    playerVoiceSrc->PlayClip(reallyClip);
    PlayerControl::Release(Context(), ControlHold::Call);
    playerUI->SetActive(!PlayerControl::InterfaceHidden());
    ShowSubtitle(1, false);
    Show(callScreen, false);
    callUI->SetActive(false);
    callEnd = true;
    PlayerRaycast::instance->ShowObjectiveDone();
}

}  // namespace nc
