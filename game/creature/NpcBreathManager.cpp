// The creature's breath chain.
#include "game/creature/NpcBreathManager.h"

#include "engine/audio/AudioCodecs.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "game/creature/RequiredLinks.h"

#include <algorithm>

namespace nc {

// Every tick tries to start a breath, and playOnce turns the try away while the last one is still
// running. An accepted try picks a clip, plays it with a slightly varied volume and pitch, and
// starts a timed sequence. When that sequence clears playOnce, the next tick begins the next
// breath.
NC_COMPONENT(NpcBreathManager)

void NpcBreathManager::OnStart() {
    const bool clips = !breathClips.empty() && std::ranges::find(breathClips, nullptr) == breathClips.end();
    if (!RequireLinks(*this, {{"breathSrc", breathSrc},
                              {"breathClips (one at least, no gaps)", clips ? this : nullptr}}))
        return;
    if (breathClips.size() < 2)
        Log::Warning("NpcBreathManager on " + Owner().Path() +
                     ": has one breath clip, needs two to vary; it plays that one again");
}

void NpcBreathManager::PlayBreathSound() {
    if (playOnce) return;
    const int i = ChooseBreath();
    Random& random = Context().random;
    breathSrc->volume = random.Range(0.8f, 1.0f);
    breathSrc->pitch = random.Range(0.9f, 1.0f);
    const std::shared_ptr<SoundClip>& clip = breathClips[static_cast<std::size_t>(i)];
    breathSrc->PlayOneShot(clip);
    StartSequence(AllowPlay(clip->Length()));
    playOnce = true;
    lastIndex = i;
}

int NpcBreathManager::ChooseBreath() {
    const int count = static_cast<int>(breathClips.size());
    // With one clip there is no other to choose: it plays again (logged at start).
    if (count < 2) return randomIndex = 0;
    // Redraws until the index differs from the last one, which can only end with two clips or
    // more. The initial lastIndex of -1 matches no clip, so the first draw always stands.
    do randomIndex = Context().random.Range(0, count);
    while (randomIndex == lastIndex);
    return randomIndex;
}

Sequence NpcBreathManager::AllowPlay(float time) {
    // With a clip of 2 seconds and the default offset of 0.5, the next breath is allowed after 2.5
    // seconds.
    co_await WaitSeconds(time + offset);
    playOnce = false;
}

}  // namespace nc
