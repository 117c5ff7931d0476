// The boot scene: the intro video for five seconds, the warning panel for five more, then an
// interstitial is asked for and the game moves on to the main menu through the loading screen.
#pragma once

#include "engine/core/Object.h"
#include "engine/video/VideoPlayer.h"

#include <string>

namespace nc {

class MediationSdk;

class StartGameSceneController : public Component {
    NC_COMPONENT_BODY(StartGameSceneController)
public:
    NC_FIELD(VideoPlayer*, vPlayer) = nullptr;
    NC_FIELD(std::string, vClip);     // relative to the content folder, e.g. "video/intro.webm"
    NC_FIELD(bool, vPlayed) = false;  // never cleared: the video starts at most once
    NC_FIELD(SceneObject*, warningPanel) = nullptr;
    NC_FIELD(MediationSdk*, ads) = nullptr;

    void OnCreate() override;
    void Tick() override;

private:
    Sequence ShowWarningPanel();
    Sequence LaodMainMenu();
};

}  // namespace nc
