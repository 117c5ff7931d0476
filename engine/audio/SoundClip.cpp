// Decoding clips, and the silent stand-in for one that cannot be read.
#include "engine/audio/SoundClip.h"

#include "engine/audio/AudioFile.h"
#include "engine/core/AssetCache.h"
#include "engine/core/Log.h"

namespace nc {

// Decodes sound files on a background thread and puts silence in place of what cannot be read.
// Decode returns a clip at once while DecodeFile fills in its format, samples and any problem
// text; WaitDecoded must come before those are read, and it logs the problem. Clips made by
// FromSamples are complete from the start and have no task. The destructor waits because the task
// writes through a raw pointer to the clip.
SoundClip::~SoundClip() {
    if (decoding_.valid()) decoding_.wait();
}

std::shared_ptr<SoundClip> SoundClip::Decode(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = file.string() + ": no such sound file";
        return nullptr;
    }
    auto clip = std::make_shared<SoundClip>();
    clip->name_ = file.stem().string();
    clip->file_ = file;
    // Faults found from here on cannot reach `error`, since the caller already has the clip; they
    // go to `problem_` instead.
    clip->decoding_ = std::async(std::launch::async, [c = clip.get()] { c->DecodeFile(); }).share();
    return clip;
}

void SoundClip::DecodeFile() {
    std::unique_ptr<AudioReader> reader = OpenAudioFile(file_, problem_);
    if (!reader) {
        problem_ += "; playing silence instead";
        return;
    }
    channels_ = reader->Channels();
    sampleRate_ = reader->SampleRate();
    frames_ = reader->Frames();
    streamed_ = static_cast<float>(static_cast<double>(frames_) / static_cast<double>(sampleRate_)) >
                kStreamAboveSeconds;
    // A streamed clip keeps its format and frame count but leaves `samples_` empty.
    if (streamed_) return;
    samples_.resize(frames_ * static_cast<std::size_t>(channels_));
    const std::size_t got = reader->Read(samples_.data(), frames_);
    if (got == 0)
        problem_ = file_.string() + ": no samples could be decoded; playing silence instead";
    else if (got < frames_)
        problem_ = file_.string() + ": damaged after " + std::to_string(got) + " of " +
                   std::to_string(frames_) + " frames; the rest is left out";
    // The count drops to what was really decoded, so it agrees with `samples_`: a stereo file
    // announcing 1000 frames but yielding 600 shrinks from 2000 samples to 1200.
    frames_ = got;
    samples_.resize(got * static_cast<std::size_t>(channels_));
}

// The report comes from the thread that first needs the samples (the main thread, as it plays the
// clip), so a damaged file is named at the same point of every run.
const SoundClip& SoundClip::WaitDecoded() const {
    // Waiting on a future that has no task is undefined, and clips built from samples have none.
    if (!decoding_.valid()) return *this;
    decoding_.wait();
    // `problem_` is read only after the wait, when the task has finished writing it; the exchange
    // lets one caller report even if several arrive together.
    if (!problem_.empty() && !reported_.exchange(true)) {
        const std::string message = "sound " + (Path().empty() ? file_.string() : Path()) + ": " + problem_;
        if (frames_ == 0)
            Log::Error(message);
        else
            Log::Warning(message);
    }
    return *this;
}

std::shared_ptr<SoundClip> SoundClip::Load(const std::filesystem::path& contentRoot,
                                           const std::string& path) {
    std::string error;
    // A damaged file still yields a clip here, and its fault is logged later by WaitDecoded.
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
    // Counted before the move below empties the vector. `channels` must not be zero; 6 samples in
    // 2 channels make 3 frames.
    clip->frames_ = interleaved.size() / static_cast<std::size_t>(channels);
    clip->samples_ = std::move(interleaved);
    return clip;
}

std::shared_ptr<SoundClip> SoundClip::Silent(std::string name) {
    // One channel keeps the frame division valid, giving 0 frames.
    return FromSamples(std::move(name), {}, 1, 44100);
}

}  // namespace nc
