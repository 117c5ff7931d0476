// Sound files through libsndfile.
#include "engine/audio/AudioFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace nc {
namespace {

class SndfileReader final : public AudioReader {
public:
    SndfileReader(SNDFILE* file, const SF_INFO& info) : file_(file) {
        channels_ = info.channels;
        sampleRate_ = info.samplerate;
        frames_ = static_cast<std::size_t>(info.frames);
    }
    ~SndfileReader() override { sf_close(file_); }
    // Read as floats (1.0 full scale) and converted here, 16-bit files exactly as they are: libsndfile's own reading of float files
    // (Vorbis among them) as 16-bit either truncates them to nothing or, scaled, brings every
    // file's peak to full scale. A sample a lossy codec overshoots past full scale is clipped.
    std::size_t Read(std::int16_t* out, std::size_t frames) override {
        scratch_.resize(frames * static_cast<std::size_t>(channels_));
        const sf_count_t got = sf_readf_float(file_, scratch_.data(), static_cast<sf_count_t>(frames));
        if (got <= 0) return 0;
        const std::size_t samples = static_cast<std::size_t>(got) * static_cast<std::size_t>(channels_);
        for (std::size_t i = 0; i < samples; ++i)
            out[i] = static_cast<std::int16_t>(std::clamp(std::lrint(scratch_[i] * 32768.0f), -32768L, 32767L));
        return static_cast<std::size_t>(got);
    }
    bool Rewind() override { return sf_seek(file_, 0, SEEK_SET) == 0; }

private:
    SNDFILE* file_;
    std::vector<float> scratch_;
};

}  // namespace

std::unique_ptr<AudioReader> OpenAudioFile(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = file.string() + ": no such sound file";
        return nullptr;
    }
    // libsndfile expects the format field to be 0 when it opens a file for reading.
    SF_INFO info{};
    SNDFILE* handle = sf_open(file.c_str(), SFM_READ, &info);
    if (!handle) {
        error = file.string() + ": not a readable sound file (" + sf_strerror(nullptr) + ")";
        return nullptr;
    }
    if (info.channels < 1 || info.channels > 2 || info.samplerate < 8000 || info.samplerate > 192000 ||
        info.frames <= 0) {
        // No reader owns the handle yet, so it must be closed here.
        sf_close(handle);
        error = file.string() + ": needs one or two channels, a rate of 8 to 192 kHz and some samples";
        return nullptr;
    }
    return std::make_unique<SndfileReader>(handle, info);
}

}  // namespace nc
