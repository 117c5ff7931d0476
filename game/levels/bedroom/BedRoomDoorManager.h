// The bedroom door: usable once the lights have gone out, knocked on two seconds later; opening it
// blacks the screen, fades the sound and leads through the loading screen into the maze.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Object.h"
#include "game/ads/MediationSdk.h"
#include "game/audio/AmbiantSoundsManager.h"
#include "game/levels/bedroom/LightJumpScareManager.h"

#include <memory>

namespace nc {

class BedRoomDoorManager : public Component {
    NC_COMPONENT_BODY(BedRoomDoorManager)
public:
    static constexpr float kKnockDelaySeconds = 2.0f;
    static constexpr float kAskDelaySeconds = 2.5f;
    static constexpr float kLeaveDelaySeconds = 5.0f;
    static constexpr int kMazeScene = 3;

    NC_FIELD(SoundSource*, doorSrc) = nullptr;
    NC_FIELD(std::shared_ptr<SoundClip>, doorKnockClip);
    NC_FIELD(Animator*, doorAnimator) = nullptr;  // trigger "Open"
    NC_FIELD(std::shared_ptr<SoundClip>, openDoorSound);
    NC_FIELD(LightJumpScareManager*, lightManager) = nullptr;
    NC_FIELD(SceneObject*, endBlackPanel) = nullptr;
    NC_FIELD(SceneObject*, playerUI) = nullptr;
    NC_FIELD(SoundSource*, breathSrc) = nullptr;
    NC_FIELD(AmbiantSoundsManager*, ambientManager) = nullptr;
    NC_FIELD(SoundSource*, voicePlayer) = nullptr;
    NC_FIELD(std::shared_ptr<SoundClip>, askDoorClip);
    NC_FIELD(MediationSdk*, ads) = nullptr;
    NC_FIELD(bool, canInteractWithDoor) = false;  // the lights have gone out: the ray may open it
    NC_FIELD(bool, isDoorOpen) = false;

    void Tick() override;

    void OpenDoor();  // the ray's press

private:
    Sequence KnockDoor();
    Sequence AskDoor();
    Sequence LoadBackroomLevel();
};

}  // namespace nc
