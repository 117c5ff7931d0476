// Plays a video clip full screen or into a texture that materials sample, its sound through the mixer.
#pragma once

#include "engine/core/Object.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ScreenLayer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nc {

class PcmStream;
class Texture2D;
class VideoPlayback;

enum class VideoTarget { Screen, Texture };

class VideoPlayer : public Component, public ScreenLayerListener {
    NC_COMPONENT_BODY(VideoPlayer)
public:
    NC_FIELD(std::string, clip);  // relative to the content folder, e.g. "video/intro.webm"
    NC_FIELD(bool, playOnStart) = false;
    NC_FIELD(bool, looping) = false;
    // Screen: over the scene, under the interface, the whole picture seen, bars black. Texture: only
    // into Picture(), and into targetProperty of targetRenderer's own material when one is linked.
    NC_FIELD(VideoTarget, renderMode) = VideoTarget::Screen;
    NC_FIELD(MeshRenderer*, targetRenderer) = nullptr;
    NC_FIELD(std::string, targetProperty) = "_MainTex";
    NC_FIELD(std::string, audioOutput);  // the mixer group of its sound; empty for the master group

    VideoPlayer();
    ~VideoPlayer() override;

    void OnStart() override;
    void OnDisable() override;
    void Tick() override;
    void OnPaintScreen(Painter2D& painter) override;

    // Opens the clip and starts decoding its first pictures. A missing or damaged clip is logged once,
    // naming the file and what is wrong, and the player stays unprepared until it is given another.
    void Prepare();
    // From the start (preparing first if needed); the picture follows the sound's clock, or game
    // time when there is no sound to follow.
    void Play();
    // Ends playback, turns the picture black (hidden on screen) and closes the clip: the next Play
    // prepares it again.
    void Stop();
    // Stops and takes another clip, which may then be prepared.
    void SetClip(std::string path);

    bool IsPrepared() const;
    // True once this clip could not be prepared (and that was logged): waiting for it is pointless.
    bool PrepareFailed() const { return failed_; }
    bool IsPlaying() const { return playing_; }
    double Time() const { return time_; }  // the playback clock, in seconds from the start
    // The pictures, black until the first one and after Stop; the same texture for the player's life.
    const std::shared_ptr<Texture2D>& Picture() const { return picture_; }

private:
    void Fail(const std::string& what);
    void OpenSound();
    void FeedSound();
    static constexpr double kSoundLead = 0.25;  // seconds of sound queued ahead of the picture
    void ShowFrameAt(double t);
    void Finish();
    void Emit(const char* op) const;

    std::unique_ptr<VideoPlayback> playback_;
    std::unique_ptr<PcmStream> sound_;
    std::shared_ptr<Texture2D> picture_;
    std::vector<float> samples_;
    bool followSound_ = false;  // the clock is the sound's until it has all played
    bool failed_ = false;       // this clip cannot be prepared; said once
    bool playing_ = false;
    bool showing_ = false;  // a picture of this playback is on the texture
    double time_ = 0.0;
    std::int64_t playFrame_ = -1;  // the frame Play was called in: its clock starts at 0 there
    std::uint64_t shownSerial_ = 0;
};

}  // namespace nc
