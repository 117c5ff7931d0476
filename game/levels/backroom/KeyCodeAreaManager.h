// One of the maze's four code areas: the player walking in writes its digit of the door code into
// the notebook, once.
#pragma once

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Object.h"
#include "engine/physics/TriggerListener.h"
#include "engine/ui/TextLabel.h"

#include <memory>

namespace nc {

class BookNoteManager;

class KeyCodeAreaManager : public Component, public TriggerListener {
    NC_COMPONENT_BODY(KeyCodeAreaManager)
public:
    NC_FIELD(bool, isNumOne) = false;
    NC_FIELD(bool, isNumTwo) = false;
    NC_FIELD(bool, isNumThree) = false;
    NC_FIELD(bool,
             isNumFour) = false;  // for the level's readers: an area with none of the others is the fourth
    NC_FIELD(BookNoteManager*, noteManager) = nullptr;
    NC_FIELD(SoundSource*, hintSrc) = nullptr;
    NC_FIELD(std::shared_ptr<SoundClip>, writeClip);
    NC_FIELD(SceneObject*, notification) = nullptr;
    NC_FIELD(SceneObject*, numOneLock) = nullptr;
    NC_FIELD(SceneObject*, numTwoLock) = nullptr;
    NC_FIELD(SceneObject*, numThreeLock) = nullptr;
    NC_FIELD(SceneObject*, numFourLock) = nullptr;
    NC_FIELD(SceneObject*, numOneUnlock) = nullptr;
    NC_FIELD(SceneObject*, numTwoUnlock) = nullptr;
    NC_FIELD(SceneObject*, numThreeUnlock) = nullptr;
    NC_FIELD(SceneObject*, numFourUnlock) = nullptr;
    NC_FIELD(ui::TextLabel*, numOneText) = nullptr;
    NC_FIELD(ui::TextLabel*, numTwoText) = nullptr;
    NC_FIELD(ui::TextLabel*, numThreeText) = nullptr;
    NC_FIELD(ui::TextLabel*, numFourText) = nullptr;

    void OnTriggerEnter(Collider& other) override;

    // The digit this area reveals, 0 to 3.
    int DigitIndex() const;
};

}  // namespace nc
