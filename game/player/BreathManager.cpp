// Each switch restarts the breathing loop from its start with the new clip and volume.
#include "game/player/BreathManager.h"

#include "engine/audio/AudioCodecs.h"
#include "engine/core/Register.h"

namespace nc {

NC_COMPONENT(BreathManager, NC_OP(BreathNormale), NC_OP(BreathScary))

void BreathManager::BreathNormale() {
    Breathe(breathNormaleClip, 0.02f);
}

void BreathManager::BreathScary() {
    Breathe(breathScaryClip, 1.0f);
}

void BreathManager::Breathe(const std::shared_ptr<SoundClip>& clip, float volume) {
    brethSrc->SetClip(clip);
    brethSrc->volume = volume;
    brethSrc->Play();
}

}  // namespace nc
