// The player's breathing loop: a quiet normal breath, or a loud scared one while a scare lasts.
#pragma once

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Object.h"

#include <memory>

namespace nc {

class BreathManager : public Component {
    NC_COMPONENT_BODY(BreathManager)
public:
    NC_FIELD(SoundSource*, brethSrc) = nullptr;  // loops as the scene sets it
    NC_FIELD(std::shared_ptr<SoundClip>, breathNormaleClip);
    NC_FIELD(std::shared_ptr<SoundClip>, breathScaryClip);

    void BreathNormale();
    void BreathScary();

private:
    void Breathe(const std::shared_ptr<SoundClip>& clip, float volume);
};

}  // namespace nc
