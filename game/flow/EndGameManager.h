// The end scene: once its closing cutscene has had its length, an interstitial is asked for and the
// game goes back to the main menu through the loading screen.
#pragma once

#include "engine/core/Object.h"
#include "engine/timeline/CutsceneAsset.h"
#include "engine/timeline/CutscenePlayer.h"

#include <memory>

namespace nc {

class MediationSdk;

class EndGameManager : public Component {
    NC_COMPONENT_BODY(EndGameManager)
public:
    NC_FIELD(std::shared_ptr<CutsceneAsset>, endCustcene);
    NC_FIELD(CutscenePlayer*, endCustceneDirector) = nullptr;  // plays the cutscene by itself
    NC_FIELD(MediationSdk*, mediationSdk) = nullptr;
    NC_FIELD(bool, isStart) = false;

    void Tick() override;

private:
    Sequence LaodMainMenu();
};

}  // namespace nc
