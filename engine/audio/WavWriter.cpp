// RIFF/WAVE with a float format chunk, a fact chunk (required for non-PCM data) and the samples.
#include "engine/audio/WavWriter.h"

#include "engine/core/PosixFile.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <string_view>
#include <utility>

namespace nc {
namespace {

constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint32_t kHeaderBytes = 12 + (8 + 18) + (8 + 4) + 8;
// What a stream's header says before its length is known; readers then read to the end.
constexpr std::uint64_t kUnknownFrames = std::numeric_limits<std::uint64_t>::max();

void Put(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

}  // namespace

static_assert(std::endian::native == std::endian::little, "WAV samples are written as they lie in memory");

WavWriter::WavWriter(std::filesystem::path file, int fd, int channels, int rate)
    : file_(std::move(file)), fd_(fd), channels_(channels), rate_(rate) {}

WavWriter::~WavWriter() {
    if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<WavWriter> WavWriter::Create(const std::filesystem::path& file, int channels, int rate,
                                             std::string& error) {
    const int fd = OpenForWriting(file, error);
    if (fd < 0) {
        error = file.string() + ": " + error;
        return nullptr;
    }
    std::unique_ptr<WavWriter> writer(new WavWriter(file, fd, channels, rate));
    if (!WriteAll(fd, writer->Header(kUnknownFrames))) writer->failure_ = SystemReason();
    return writer;
}

// Sizes past what RIFF can say (4 GiB) are held to the largest it can.
std::string WavWriter::Header(std::uint64_t frames) const {
    const auto bytesPerFrame = static_cast<std::uint32_t>(channels_ * 4);
    const std::uint64_t largest = (std::numeric_limits<std::uint32_t>::max() - kHeaderBytes) / bytesPerFrame;
    const auto sayFrames = static_cast<std::uint32_t>(std::min(frames, largest));
    const std::uint32_t dataBytes = sayFrames * bytesPerFrame;
    std::string h;
    h += "RIFF";
    Put(h, kHeaderBytes - 8 + dataBytes, 4);
    h += "WAVEfmt ";
    Put(h, 18, 4);
    Put(h, kFormatFloat, 2);
    Put(h, static_cast<std::uint32_t>(channels_), 2);
    Put(h, static_cast<std::uint32_t>(rate_), 4);
    Put(h, static_cast<std::uint32_t>(rate_) * bytesPerFrame, 4);
    Put(h, bytesPerFrame, 2);
    Put(h, 32, 2);
    Put(h, 0, 2);
    h += "fact";
    Put(h, 4, 4);
    Put(h, sayFrames, 4);
    h += "data";
    Put(h, dataBytes, 4);
    return h;
}

void WavWriter::Append(const float* interleaved, std::size_t frames) {
    if (!failure_.empty() || frames == 0) return;
    const std::string_view bytes(reinterpret_cast<const char*>(interleaved),
                                 frames * static_cast<std::size_t>(channels_) * sizeof(float));
    if (!WriteAll(fd_, bytes)) {
        failure_ = SystemReason();
        return;
    }
    frames_ += frames;
}

bool WavWriter::Finish(std::string& error) {
    if (failure_.empty()) {
        const std::string header = Header(frames_);
        // A pipe or a device cannot seek back; its header keeps saying "read to the end".
        if (::lseek(fd_, 0, SEEK_SET) == 0 &&
            ::pwrite(fd_, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size()))
            failure_ = SystemReason();
    }
    if (::close(fd_) != 0 && failure_.empty()) failure_ = SystemReason();
    fd_ = -1;
    if (failure_.empty()) return true;
    error = file_.string() + ": " + failure_;
    return false;
}

}  // namespace nc
