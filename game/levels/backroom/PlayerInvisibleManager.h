// The maze's invisibility: granted after a rewarded ad, it hides the player from the creature
// while the ability button's fill drains, with frost and colour effects, a ticking clock, a
// changed reverb and a message at its start and its end.
#pragma once

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Object.h"
#include "engine/render/ImageEffects.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"

#include <memory>

namespace nc {

class PlayerInvisibleManager : public Component {
    NC_COMPONENT_BODY(PlayerInvisibleManager)
public:
    NC_FIELD(ui::Image*, invisibleBtnImage) = nullptr;
    NC_FIELD(std::shared_ptr<Texture2D>, eyeSprite);
    NC_FIELD(float, abilityTime) = 10.0f;
    NC_FIELD(float, currentTime) = 0.0f;
    NC_FIELD(bool, isPlayerInvisible) = false;
    NC_FIELD(SceneObject*, invisibleUI) = nullptr;
    NC_FIELD(SceneObject*, visibleUI) = nullptr;
    NC_FIELD(int, countInvisibleShow) = 0;
    NC_FIELD(int, countVisibleShow) = 0;
    NC_FIELD(SoundSource*, hintSrc) = nullptr;
    NC_FIELD(std::shared_ptr<SoundClip>, invisibleSound);
    NC_FIELD(std::shared_ptr<SoundClip>, visibleSound);
    NC_FIELD(Frost*, frost) = nullptr;
    NC_FIELD(Technicolor*, technicolor) = nullptr;
    NC_FIELD(SoundSource*, counterClockSrc) = nullptr;
    NC_FIELD(std::shared_ptr<SoundClip>, counterClockSound);
    NC_FIELD(SceneObject*, reverbDef) = nullptr;
    NC_FIELD(SceneObject*, reverbInvisible) = nullptr;

    void OnStart() override;
    void Tick() override;
    void InvisiblePlayer();  // the ability button: shows a rewarded ad, then grants the ability

    // The least abilityTime the ability runs with: a length of 0 or less is a data error.
    static constexpr float kMinAbilityTime = 0.1f;

private:
    void WhileInvisible(float dt);
    void EndTest();
    void FadeOut(float dt);
    void AnnounceStart();
    void AnnounceEnd();
    float AbilityTime();
    Sequence MakePlayerInvisible();
    Sequence TurnUIOff(SceneObject* ui);
    Sequence TurnOffEffects();

    bool effectsOffPending_ = false;  // a TurnOffEffects is waiting
    bool abilityTimeReported_ = false;
    bool grantWaiting_ = false;  // a MakePlayerInvisible is waiting for its ad
};

}  // namespace nc
