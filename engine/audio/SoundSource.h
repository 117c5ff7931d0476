// A sound source on a scene object: its clip, loop, volume, pitch, 2D or 3D placement and output
// group; Play restarts its clip, PlayOneShot layers further clips over whatever plays.
#pragma once

#include "engine/audio/MixerLayout.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace nc {

class SoundClip;
class EngineContext;

// A voice of the audio module; stale once the voice has finished.
struct VoiceHandle {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
};

class SoundSource : public Component {
    NC_COMPONENT_BODY(SoundSource)
private:
    NC_FIELD(std::shared_ptr<SoundClip>, clip);  // set through SetClip, so that a swap follows its rule

public:
    NC_FIELD(MixerGroup, outputAudioMixerGroup);  // unset: Master
    NC_FIELD(bool, playOnAwake) = false;          // plays each time the source is enabled
    NC_FIELD(bool, loop) = false;
    NC_FIELD(float, volume) = 1.0f;  // linear, 0..1
    NC_FIELD(float, pitch) = 1.0f;   // 2 plays an octave up, in half the time
    NC_FIELD(bool,
             spatial) = false;  // false: 2D, heard as is; true: placed at the object, fading with distance
    NC_FIELD(float, minDistance) = 1.0f;    // 3D: full volume within this distance
    NC_FIELD(float, maxDistance) = 500.0f;  // 3D: no further fading beyond this distance
    NC_FIELD(bool, mute) = false;           // silent while set, playing on where it is

    ~SoundSource() override;
    void OnEnable() override;
    void OnDisable() override;

    const std::shared_ptr<SoundClip>& Clip() const { return clip; }
    // Changing the clip of a playing source stops it (its one-shots play on); Play starts the new one.
    void SetClip(std::shared_ptr<SoundClip> newClip);
    // The clip from its start; a clip already playing on this source is cut off.
    void Play();
    // Stops the clip and every one-shot of this source.
    void Stop();
    bool IsPlaying() const;  // the clip started by Play, not the one-shots
    void PlayOneShot(const std::shared_ptr<SoundClip>& oneShot, float volumeScale = 1.0f);

    // For data-bound calls (an event list passes one clip): set the clip and play it, or play one
    // shot of it at full scale.
    void PlayClip(std::shared_ptr<SoundClip> newClip);
    void OneShot(std::shared_ptr<SoundClip> oneShot) { PlayOneShot(oneShot, 1.0f); }

private:
    void StopVoices(bool includeOneShots);
    void TraceOp(const char* op, const std::shared_ptr<SoundClip>& what, float vol) const;

    VoiceHandle main_;
    std::vector<VoiceHandle> oneShots_;
};

// Plays a clip once at a world position, from a voice of its own, through `group` (unset: Master).
void PlayClipAtPoint(EngineContext& context, const std::shared_ptr<SoundClip>& clip, Vec3 position,
                     float volume = 1.0f, const MixerGroup& group = {});

}  // namespace nc
