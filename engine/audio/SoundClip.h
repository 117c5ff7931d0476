// A sound clip: decoded 16-bit samples, or for long clips only the file, streamed while it plays.
// A clip's file is opened and its samples decoded on a worker of its own, so that a scene's sounds
// decode side by side, off the thread that loads it; the first look at what the file holds
// (playing the clip, asking its length) waits for that clip alone.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/CodecFwd.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace nc {

class SoundClip : public Asset {
public:
    // Clips longer than this are read from their file while they play, not held in memory.
    static constexpr float kStreamAboveSeconds = 12.0f;

    ~SoundClip() override;

    // The AssetCache's decoder: null with "file: no such sound file" when there is no file. A file
    // that is not a sound we play, or is damaged, is found by its worker and reported at the clip's
    // first use: what decoded plays, or silence when nothing did.
    static std::shared_ptr<SoundClip> Decode(const std::filesystem::path& file, std::string& error);
    // Through the cache; a missing or damaged file is logged, naming it, and gives a silent clip.
    static std::shared_ptr<SoundClip> Load(const std::filesystem::path& contentRoot, const std::string& path);
    static std::shared_ptr<SoundClip> FromSamples(std::string name, std::vector<std::int16_t> interleaved,
                                                  int channels, int sampleRate);
    static std::shared_ptr<SoundClip> Silent(std::string name);

    // The file's name without folder or extension: how the trace calls the clip.
    const std::string& Name() const { return name_; }
    float Length() const {
        return static_cast<float>(static_cast<double>(Frames()) / static_cast<double>(SampleRate()));
    }
    int Channels() const { return WaitDecoded().channels_; }
    int SampleRate() const { return WaitDecoded().sampleRate_; }
    std::size_t Frames() const { return WaitDecoded().frames_; }
    bool IsSilent() const { return Frames() == 0; }
    bool Streamed() const { return WaitDecoded().streamed_; }
    const std::filesystem::path& File() const { return file_; }
    // Empty when streamed.
    const std::vector<std::int16_t>& Samples() const { return WaitDecoded().samples_; }

private:
    void DecodeFile();
    const SoundClip& WaitDecoded() const;

    std::shared_future<void> decoding_;
    std::string problem_;  // what the worker found wrong with the file, reported at first use
    mutable std::atomic<bool> reported_{false};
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
