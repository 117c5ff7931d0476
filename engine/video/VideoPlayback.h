// One clip playing: a worker decodes a little ahead of the clock, and the picture shown is chosen by
// the clock alone, so a run gives the same pictures at the same times however fast the worker is.
#pragma once

#include "engine/video/VideoDecoder.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nc {

class VideoPlayback {
public:
    // Pictures decoded ahead of the one shown; at 30 frames a second, a fifth of a second of sound.
    static constexpr std::size_t kAhead = 6;

    VideoPlayback(std::unique_ptr<VideoDecoder> decoder, bool looping);
    ~VideoPlayback();
    VideoPlayback(const VideoPlayback&) = delete;
    VideoPlayback& operator=(const VideoPlayback&) = delete;

    const VideoInfo& Info() const { return info_; }

    // The latest picture due at clip time `t` (seconds; a looping clip's time runs on across passes),
    // or null before the first. Waits for the worker until the picture after it is known or the
    // clip has ended. Each new picture has a new serial.
    const VideoFrame* FrameAt(double t);
    std::uint64_t Serial() const { return serial_; }
    // True once the last picture has been shown for its whole duration (never for a looping clip).
    bool Finished(double t);
    // Moves the sound up to clip time `t` (interleaved, Info().audioChannels) to the end of `out`,
    // waiting for the worker to decode that far (or to the clip's end): how much is handed over
    // depends on `t` alone, never on how fast the worker runs.
    void TakeAudioUntil(double t, std::vector<float>& out);
    // True when no more sound will come.
    bool AudioEnded();
    // What stopped the decoding early, once; empty when nothing did.
    std::string TakeError();

private:
    void Decode();
    bool AudioShort() const;  // under the lock: less sound decoded than the main thread wants

    std::unique_ptr<VideoDecoder> decoder_;
    const VideoInfo info_;
    const bool looping_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<VideoFrame> ready_;   // decoded, not yet due
    std::vector<VideoFrame> spare_;  // buffers handed back for reuse
    std::vector<float> audio_;           // decoded, not yet taken
    std::size_t audioTaken_ = 0;         // frames handed over so far
    std::size_t audioWanted_ = 0;        // frames the main thread waits for: decode on past kAhead
    bool ended_ = false;  // the worker has decoded its last picture
    bool stopping_ = false;
    double end_ = 0.0;  // when the last picture decoded so far stops being due
    std::string error_;

    VideoFrame shown_;  // the main thread's; valid once serial_ > 0
    std::uint64_t serial_ = 0;
    std::jthread worker_;
};

}  // namespace nc
