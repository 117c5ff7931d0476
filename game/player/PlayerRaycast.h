// The player's view ray and the level's objective tracker. At every physics step the ray looks for
// something to use straight ahead (the phone, the bedroom door, a keypad key, the exit door), shows
// the interaction cursor over it and acts on a press. The tracker holds one flag per objective,
// shows the objective-done banner with its sound, marks the two maze missions in the notebook and
// ends the maze once its exit door is open. Reachable from the level's other components as
// PlayerRaycast::instance. It sits on the camera target, which turns with the body and the view.
#pragma once

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"

#include <memory>

namespace nc {

class BedRoomDoorManager;
class BookNoteManager;
class InteractCursorManager;
class MediationSdk;
class PlayerInputs;
class SmartPhoneManager;
class keypadManager;

class PlayerRaycast : public Component {
    NC_COMPONENT_BODY(PlayerRaycast)
public:
    NC_FIELD(float, rayLenght) = 5.0f;
    NC_FIELD(PlayerInputs*, playerInputs) = nullptr;
    NC_FIELD(InteractCursorManager*, cursorManager) = nullptr;
    NC_FIELD(SmartPhoneManager*, smartPhoneManager) = nullptr;    // the bedroom only
    NC_FIELD(BedRoomDoorManager*, bedRoomDoorManager) = nullptr;  // the bedroom only
    NC_FIELD(nc::keypadManager*, keypadManager) = nullptr;        // the maze only
    NC_FIELD(bool, isOpenTheExitDoor) = false;
    NC_FIELD(SceneObject*, endPanelBackroom) = nullptr;
    NC_FIELD(SceneObject*, playerUI) = nullptr;
    NC_FIELD(MediationSdk*, ads) = nullptr;

    // The tracker of the level being played. Cleared when that component goes, so that nothing
    // reads a component of a scene that has ended.
    static PlayerRaycast* instance;

    NC_FIELD(bool, isCallObjectiveDone) = false;
    NC_FIELD(bool, isOpenDoorObjectiveDone) = false;
    NC_FIELD(bool, isFindTheExitDoorObjectiveDone) = false;
    NC_FIELD(bool, isFindTheKeyCodeObjectiveDone) = false;
    NC_FIELD(SceneObject*, objectiveDone) = nullptr;
    NC_FIELD(SoundSource*, hintSrc) = nullptr;
    NC_FIELD(std::shared_ptr<SoundClip>, showObjectiveDoneSound);
    NC_FIELD(ui::Image*, firstMission) = nullptr;
    NC_FIELD(ui::Image*, secondMission) = nullptr;
    NC_FIELD(SceneObject*, lockerFirstMission) = nullptr;
    NC_FIELD(SceneObject*, lockerSecondMission) = nullptr;
    NC_FIELD(SceneObject*, unlockFirstMission) = nullptr;
    NC_FIELD(SceneObject*, unlockSecondMission) = nullptr;
    NC_FIELD(std::shared_ptr<SoundClip>, writeInBookSound);
    NC_FIELD(BookNoteManager*, bookNoteManager) = nullptr;  // the maze only
    NC_FIELD(Color, missionDoneColor){0.55f, 0.1f, 0.08f, 1.0f};
    NC_FIELD(SceneObject*, notificationImage) = nullptr;

    static constexpr float kBannerSeconds = 4.2f;
    static constexpr float kEndDelaySeconds = 1.5f;
    static constexpr int kEndScene = 4;

    ~PlayerRaycast() override;
    void OnCreate() override { instance = this; }
    void PhysicsTick() override { RayCast(); }
    void RayCast();

    // Shows the banner with its sound; each call hides it 4.2 s later.
    void ShowObjectiveDone();
    // Mark a maze mission done in the notebook, once.
    void SetBackroomFirstMissionDone();
    void SetBackroomSecondMission();
    // The exit door is open: the interstitial and the end scene after a short pause.
    void StartLoadEndLevel() { StartSequence(LoadEndLevel()); }

private:
    bool Pressed() const;
    void Act();  // after a press was acted on: the cursor's default look, the press spent
    void FirstSight();
    void AimAtPhone();
    void AimAtBedroomDoor();
    void AimAtKey(const std::string& tag);
    void AimAtExitDoor();
    void FreezeControl();  // a door out of the level: for good
    void MarkMissionDone(ui::Image& line, SceneObject& locker, SceneObject& unlocked);
    Sequence HideObjectiveDone();
    Sequence LoadEndLevel();
};

}  // namespace nc
