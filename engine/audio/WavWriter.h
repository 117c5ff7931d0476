// Writes interleaved float samples to a WAV file (32-bit IEEE float) as they come, so that a long
// recording never has to sit in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace nc {

class WavWriter {
public:
    // Null with "file: why" in `error` when the file cannot be opened for writing. Never waits: a
    // FIFO that no process reads is refused (see OpenForWriting).
    static std::unique_ptr<WavWriter> Create(const std::filesystem::path& file, int channels, int rate,
                                             std::string& error);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // After a failed write the rest is dropped; Finish reports it.
    void Append(const float* interleaved, std::size_t frames);
    // Writes the sizes into the header (a pipe or device keeps the "length unknown" it began with)
    // and closes the file; false with "file: why" in `error` when anything could not be written.
    bool Finish(std::string& error);

private:
    WavWriter(std::filesystem::path file, int fd, int channels, int rate);
    std::string Header(std::uint64_t frames) const;

    std::filesystem::path file_;
    int fd_;
    int channels_;
    int rate_;
    std::uint64_t frames_ = 0;
    std::string failure_;
};

}  // namespace nc
