// Sound files through libsndfile.
#include "engine/audio/AudioFile.h"

#include <sndfile.h>

namespace nc {
namespace {

// Reads sound files as interleaved 16-bit samples through libsndfile. OpenAudioFile checks the
// file and its format, then passes the open handle to a SndfileReader, which closes it when
// destroyed.
class SndfileReader final : public AudioReader {
public:
    SndfileReader(SNDFILE* file, const SF_INFO& info) : file_(file) {
        channels_ = info.channels;
        sampleRate_ = info.samplerate;
        frames_ = static_cast<std::size_t>(info.frames);
        // Float files (Vorbis among them) are scaled to the full 16-bit range, not clipped at 1/32768.
        sf_command(file_, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    }
    ~SndfileReader() override { sf_close(file_); }
    // Counts are in frames, so out needs room for frames times channels samples. The end of the
    // file and an error both give 0.
    std::size_t Read(std::int16_t* out, std::size_t frames) override {
        const sf_count_t got = sf_readf_short(file_, out, static_cast<sf_count_t>(frames));
        return got > 0 ? static_cast<std::size_t>(got) : 0;
    }
    bool Rewind() override { return sf_seek(file_, 0, SEEK_SET) == 0; }

private:
    SNDFILE* file_;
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
