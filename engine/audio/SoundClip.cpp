// Decoding clips, and the silent stand-in for one that cannot be read.
#include "engine/audio/SoundClip.h"

#include "engine/audio/AudioFile.h"
#include "engine/core/AssetCache.h"
#include "engine/core/Log.h"

namespace nc {

// Turns sound files or ready samples into clips. Decode reads a short file whole but leaves a long
// one on disk, keeping only its format and length. Load goes through the asset cache and answers a
// failure with a logged error and an empty clip, so its callers need no null check.
std::shared_ptr<SoundClip> SoundClip::Decode(const std::filesystem::path& file, std::string& error) {
    std::unique_ptr<AudioReader> reader = OpenAudioFile(file, error);
    if (!reader) return nullptr;
    auto clip = std::make_shared<SoundClip>();
    clip->name_ = file.stem().string();
    clip->file_ = file;
    clip->channels_ = reader->Channels();
    clip->sampleRate_ = reader->SampleRate();
    clip->frames_ = reader->Frames();
    // Length() divides the frames by the sample rate, so both must be set before this.
    clip->streamed_ = clip->Length() > kStreamAboveSeconds;
    if (clip->streamed_) return clip;
    clip->samples_.resize(clip->frames_ * static_cast<std::size_t>(clip->channels_));
    const std::size_t got = reader->Read(clip->samples_.data(), clip->frames_);
    if (got == 0) {
        error = file.string() + ": no samples could be decoded";
        return nullptr;
    }
    if (got < clip->frames_) {
        Log::Warning(file.string() + ": damaged after " + std::to_string(got) + " of " +
                     std::to_string(clip->frames_) + " frames; the rest is left out");
        // The frame count shrinks with the samples, so that Length() and Frames() match what can
        // really be played.
        clip->frames_ = got;
        clip->samples_.resize(got * static_cast<std::size_t>(clip->channels_));
    }
    return clip;
}

std::shared_ptr<SoundClip> SoundClip::Load(const std::filesystem::path& contentRoot,
                                           const std::string& path) {
    std::string error;
    if (auto clip = AssetCache::Load<SoundClip>(contentRoot, path, error)) return clip;
    Log::Error("sound " + path + ": " + error + "; playing silence instead");
    return Silent(std::filesystem::path(path).stem().string());
}

std::shared_ptr<SoundClip> SoundClip::FromSamples(std::string name, std::vector<std::int16_t> interleaved,
                                                  int channels, int sampleRate) {
    auto clip = std::make_shared<SoundClip>();
    clip->name_ = std::move(name);
    clip->channels_ = channels;
    clip->sampleRate_ = sampleRate;
    // The channel count must be at least 1, as it divides here.
    clip->frames_ = interleaved.size() / static_cast<std::size_t>(channels);
    clip->samples_ = std::move(interleaved);
    return clip;
}

std::shared_ptr<SoundClip> SoundClip::Silent(std::string name) {
    // The rate is arbitrary for no samples but must not be 0: Length() then gives 0 / 44100 = 0.
    return FromSamples(std::move(name), {}, 1, 44100);
}

}  // namespace nc
