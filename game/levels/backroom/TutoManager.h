// The maze's three-page tutorial: it opens once the opening allows it and the player is free, holds
// the player still, plays a sound for each page and turns the page at any key, button or touch.
#pragma once

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Object.h"

#include <memory>

namespace nc {

class TutoManager : public Component {
    NC_COMPONENT_BODY(TutoManager)
public:
    NC_FIELD(SceneObject*, uI_Hint) = nullptr;
    NC_FIELD(SceneObject*, hintdoc) = nullptr;       // page 1
    NC_FIELD(SceneObject*, clickIconDoc) = nullptr;  // page 1's continue mark
    NC_FIELD(SceneObject*, hintIa) = nullptr;        // page 2
    NC_FIELD(SceneObject*, hintIa2) = nullptr;       // page 3
    NC_FIELD(SceneObject*, clickIconIa) = nullptr;   // pages 2 and 3's continue mark
    NC_FIELD(bool, canShowTuto) = false;
    NC_FIELD(bool, isTutoEnd) = false;
    NC_FIELD(SoundSource*, hintSrc) = nullptr;
    NC_FIELD(std::shared_ptr<SoundClip>, showTutoSound);
    NC_FIELD(bool, playOnce) = false;

    void Tick() override { ShowTuto(); }

private:
    void ShowTuto();
    void TurnPage();

    bool aloneLastFrame_ = false;  // the tutorial was the only hold on the player in the last frame
};

}  // namespace nc
