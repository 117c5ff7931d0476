// Reading sound files (WAV, OGG Vorbis, FLAC) as 16-bit samples, whole or a piece at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace nc {

class AudioReader {
public:
    virtual ~AudioReader() = default;
    int Channels() const { return channels_; }
    int SampleRate() const { return sampleRate_; }
    std::size_t Frames() const { return frames_; }
    // Reads up to `frames` interleaved frames; fewer only at the end of the file.
    virtual std::size_t Read(std::int16_t* out, std::size_t frames) = 0;
    virtual bool Rewind() = 0;

protected:
    int channels_ = 1;
    int sampleRate_ = 44100;
    std::size_t frames_ = 0;
};

// Null with "file: what" in `error` when the file is missing, damaged or not mono or stereo.
std::unique_ptr<AudioReader> OpenAudioFile(const std::filesystem::path& file, std::string& error);

}  // namespace nc
