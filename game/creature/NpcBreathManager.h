// The creature's breathing: an endless chain of breaths, never the same clip twice in a row, each
// followed by a pause, with a little change of volume and pitch every time.
#pragma once

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Object.h"

#include <memory>
#include <vector>

namespace nc {

class NpcBreathManager : public Component {
    NC_COMPONENT_BODY(NpcBreathManager)
public:
    NC_FIELD(SoundSource*, breathSrc) = nullptr;
    NC_FIELD(std::vector<std::shared_ptr<SoundClip>>, breathClips);
    NC_FIELD(float, offset) = 0.5f;  // seconds of silence after each breath
    NC_FIELD(bool, playOnce) = false;
    NC_FIELD(int, randomIndex) = 0;
    NC_FIELD(int, lastIndex) = -1;

    void OnStart() override;
    void Tick() override { PlayBreathSound(); }
    void PlayBreathSound();

private:
    int ChooseBreath();
    Sequence AllowPlay(float time);
};

}  // namespace nc
