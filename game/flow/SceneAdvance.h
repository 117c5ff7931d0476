// Moves the game on to another scene: after a time, at a press, or when an interface event asks.
#pragma once

#include "engine/core/Object.h"

namespace nc {

class SceneAdvance : public Component {
    NC_COMPONENT_BODY(SceneAdvance)
public:
    NC_FIELD(int, target) = 1;                    // build index of the scene to go to
    NC_FIELD(float, afterSeconds) = 0.0f;         // above 0: goes on by itself this long after the start
    NC_FIELD(bool, onAnyPress) = false;           // any key, mouse button or touch goes on at once
    NC_FIELD(bool, throughLoadingScreen) = true;  // as every change between gameplay and menu scenes does

    void OnStart() override;
    void Tick() override;
    void Go();  // once; later calls change nothing

private:
    Sequence GoLater();
    bool gone_ = false;
};

}  // namespace nc
