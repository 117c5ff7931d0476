// A sound clip: decoded 16-bit samples, or for long clips only the file, streamed while it plays.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/CodecFwd.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace nc {

class SoundClip : public Asset {
public:
    // Clips longer than this are read from their file while they play, not held in memory.
    static constexpr float kStreamAboveSeconds = 12.0f;

    // The AssetCache's decoder: null with "file: what" when the file is missing or damaged.
    static std::shared_ptr<SoundClip> Decode(const std::filesystem::path& file, std::string& error);
    // Through the cache; a missing or damaged file is logged, naming it, and gives a silent clip.
    static std::shared_ptr<SoundClip> Load(const std::filesystem::path& contentRoot, const std::string& path);
    static std::shared_ptr<SoundClip> FromSamples(std::string name, std::vector<std::int16_t> interleaved,
                                                  int channels, int sampleRate);
    static std::shared_ptr<SoundClip> Silent(std::string name);

    // The file's name without folder or extension: how the trace calls the clip.
    const std::string& Name() const { return name_; }
    float Length() const {
        return static_cast<float>(static_cast<double>(frames_) / static_cast<double>(sampleRate_));
    }
    int Channels() const { return channels_; }
    int SampleRate() const { return sampleRate_; }
    std::size_t Frames() const { return frames_; }
    bool IsSilent() const { return frames_ == 0; }
    bool Streamed() const { return streamed_; }
    const std::filesystem::path& File() const { return file_; }
    const std::vector<std::int16_t>& Samples() const { return samples_; }  // empty when streamed

private:
    std::string name_;
    std::filesystem::path file_;
    std::vector<std::int16_t> samples_;
    std::size_t frames_ = 0;
    int channels_ = 1;
    int sampleRate_ = 44100;
    bool streamed_ = false;
};

class SoundClip;
// A clip field: a path relative to the content folder; see AudioCodecs.h.
template <>
struct Codec<std::shared_ptr<SoundClip>>;

}  // namespace nc
