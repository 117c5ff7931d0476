// Decoding a video file into pictures and interleaved float sound, in order, without library types.
#pragma once

#include "engine/image/Image.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace nc {

struct VideoInfo {
    int width = 0;
    int height = 0;
    double frameRate = 0.0;  // nominal frames a second
    int audioChannels = 0;   // 0: the clip has no sound; otherwise 1 or 2 (more are mixed down)
    int audioSampleRate = 0;
};

struct VideoFrame {
    double time = 0.0;      // presentation time in seconds from the start of the clip
    double duration = 0.0;  // until the next frame is due
    Image image;            // RGBA, the top row first
};

// One open file. Not thread-safe: one thread at a time decodes (the playback's worker).
class VideoDecoder {
public:
    virtual ~VideoDecoder() = default;
    // The FFmpeg backend; null with the reason (which names no file: the caller does) when the file
    // cannot be read, holds no video stream or has a codec this build cannot decode.
    static std::unique_ptr<VideoDecoder> Open(const std::filesystem::path& file, std::string& error);

    virtual const VideoInfo& Info() const = 0;
    // Decodes up to the next picture, writing it into `frame` (its image buffer is reused when the
    // size fits) and appending the sound met on the way to `audio`. False at the end of the clip,
    // with `error` empty, or when the data is damaged past decoding, with `error` saying so.
    virtual bool Next(VideoFrame& frame, std::vector<float>& audio, std::string& error) = 0;
    // Back to the first picture, for looping.
    virtual bool Rewind(std::string& error) = 0;
};

}  // namespace nc
