// The bedroom's phone: it rings, the player answers it through the interaction ray, and the call
// plays with its subtitles; its screen lights with the ring and shows the call while it lasts.
#pragma once

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Object.h"
#include "game/audio/AmbiantSoundsManager.h"

#include <memory>
#include <vector>

namespace nc {

class SmartPhoneManager : public Component {
    NC_COMPONENT_BODY(SmartPhoneManager)
public:
    static constexpr float kRingDelaySeconds = 7.0f;
    static constexpr float kFirstLineSeconds = 1.0f;
    static constexpr float kScarySeconds = 3.0f;

    NC_FIELD(SoundSource*, phoneSrc) = nullptr;
    NC_FIELD(std::shared_ptr<SoundClip>, phoneRingtoneClip);
    NC_FIELD(std::shared_ptr<SoundClip>, clickPhoneSound);
    NC_FIELD(SceneObject*, playerUI) = nullptr;
    NC_FIELD(SceneObject*, callUI) = nullptr;
    NC_FIELD(std::vector<SceneObject*>, callTexts);  // the two subtitle lines
    NC_FIELD(std::shared_ptr<SoundClip>, scaryClip);
    NC_FIELD(std::shared_ptr<SoundClip>, hangOutClip);
    NC_FIELD(SoundSource*, playerVoiceSrc) = nullptr;
    NC_FIELD(std::shared_ptr<SoundClip>, hello1Clip);
    NC_FIELD(std::shared_ptr<SoundClip>, hello2Clip);
    NC_FIELD(std::shared_ptr<SoundClip>, reallyClip);
    NC_FIELD(AmbiantSoundsManager*, ambiant) = nullptr;
    NC_FIELD(std::vector<SceneObject*>, ringScreen);  // shown while it rings (the incoming call, its glow)
    NC_FIELD(std::vector<SceneObject*>, callScreen);  // shown from the answer to the hang-up
    NC_FIELD(bool, canInteractWithPhone) = false;  // ringing: the ray may answer it
    NC_FIELD(bool, callon) = false;                // answered: the ray leaves it alone
    NC_FIELD(bool, callStart) = false;
    NC_FIELD(bool, callEnd) = false;  // the lights scare waits for it

    void OnCreate() override;
    void Tick() override;

    void CallOn();  // the ray's answer

private:
    Sequence CallPlayer();
    Sequence PlayCall();
    Sequence PlayScarySound();
    Sequence PlayHangOutSound();
    Sequence EndCall();
    void ShowSubtitle(std::size_t line, bool shown);
    static void Show(const std::vector<SceneObject*>& objects, bool shown);
};

}  // namespace nc
