// A stream of decoded samples that a producer (the video player) feeds and the audio module plays
// through a mixer group. The audio module provides the `PcmStreams` service that opens them.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace nc {

class PcmStream {
public:
    virtual ~PcmStream() = default;
    // Queues interleaved float samples in -1..1: `frames` frames of the stream's channel count.
    virtual void Push(const float* interleaved, std::size_t frames) = 0;
    // Frames queued and not yet played; a producer keeps this near the latency it wants.
    virtual std::size_t QueuedFrames() const = 0;
    // Seconds of this stream's audio played so far: the clock a video follows.
    virtual double PlayedSeconds() const = 0;
    virtual void SetPaused(bool paused) = 0;
};

class PcmStreams {
public:
    virtual ~PcmStreams() = default;
    // A stream into the named mixer group (empty: the master group); null, with a reason in `error`,
    // when it cannot be opened.
    virtual std::unique_ptr<PcmStream> Open(int channels, int sampleRate, const std::string& group,
                                            std::string& error) = 0;
};

}  // namespace nc
