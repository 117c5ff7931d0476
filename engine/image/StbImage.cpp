// Image decoding and PNG writing through stb_image and stb_image_write.
#include "engine/image/Image.h"

#include "engine/core/PosixFile.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace nc {

// Swaps row y with row height - 1 - y in place, so a second call restores the picture. Halving the
// height stops before a pair is swapped back and leaves the middle row of an odd height alone:
// with 5 rows, 0 trades with 4, 1 with 3, and 2 stays.
void Image::FlipRows() {
    const std::size_t row = static_cast<std::size_t>(width) * channels;
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(row * y),
                         pixels.begin() + static_cast<std::ptrdiff_t>(row * (y + 1)),
                         pixels.begin() + static_cast<std::ptrdiff_t>(row * (height - 1 - y)));
}

namespace {

// The channels a picture keeps in memory and on the GPU.
int KeptChannels(int fileChannels) {
    // Grey with alpha (2) falls through to 4, which keeps the count within the set that
    // Image::Valid accepts.
    return fileChannels == 1 || fileChannels == 3 ? fileChannels : 4;
}

// Takes ownership of the stb buffer: past the null check, each path frees it. The channels
// argument must be the count the buffer was decoded to, since it sets how many bytes are copied.
bool Accept(stbi_uc* pixels, int w, int h, int channels, Image& out, std::string& error) {
    if (!pixels) {
        error = stbi_failure_reason() ? stbi_failure_reason() : "cannot decode";
        return false;
    }
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) {
        stbi_image_free(pixels);
        error = "image is " + std::to_string(w) + "x" + std::to_string(h) + ", over the limit of " +
                std::to_string(kMaxImageSide) + " a side";
        return false;
    }
    out.width = w;
    out.height = h;
    out.channels = channels;
    out.pixels.assign(pixels, pixels + static_cast<std::size_t>(w) * h * channels);
    stbi_image_free(pixels);
    return true;
}

// stb takes the length as an int, so a larger size is capped at 2^31 - 1 instead of wrapping to a
// negative number.
int StbLength(std::string_view bytes) {
    return static_cast<int>(std::min<std::size_t>(bytes.size(), 0x7fffffff));
}

// The header is one stb reads, of a size we take.
bool CheckHeader(std::string_view bytes, std::string& error, int* channels = nullptr) {
    int w = 0, h = 0, c = 0;
    if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), StbLength(bytes), &w, &h,
                               &c)) {
        // Emptiness is tested first so that an empty file gets a plain message instead of stb's
        // complaint about its format.
        error = bytes.empty()           ? "the file is empty"
                : stbi_failure_reason() ? stbi_failure_reason()
                                        : "cannot decode";
        return false;
    }
    if (w > kMaxImageSide || h > kMaxImageSide) {
        error = std::to_string(w) + "x" + std::to_string(h) + " is over the limit of " +
                std::to_string(kMaxImageSide) + " a side";
        return false;
    }
    // This is the file's own channel count, before KeptChannels maps it; a failed check leaves the
    // caller's value untouched.
    if (channels) *channels = c;
    return true;
}

}  // namespace

bool ReadImageFile(const std::filesystem::path& file, std::string& bytes, std::string& error) {
    ReadResult read = ReadWholeFile(file, kMaxImageFileBytes);
    // Doubles as the success flag: it stays empty only if the read and the header check both pass.
    // The caller's bytes are replaced only then.
    std::string why;
    if (read.status == ReadStatus::Missing)
        why = "no such file";
    else if (read.status == ReadStatus::TooLarge)
        why = "larger than " + std::to_string(kMaxImageFileBytes >> 20) + " MiB";
    else if (read.status == ReadStatus::Failed)
        why = read.error;
    else if (!CheckHeader(read.contents, why))
        why = "not a picture we can read (" + why + ")";
    if (!why.empty()) {
        error = "image " + file.string() + ": " + why;
        return false;
    }
    bytes = std::move(read.contents);
    return true;
}

bool DecodeImageFile(const std::filesystem::path& file, Image& out, std::string& error) {
    std::string bytes, why;
    // ReadImageFile has already put the file name in its error, so that one passes through; the
    // decoder's reason has no name and gets it below.
    if (!ReadImageFile(file, bytes, error)) return false;
    if (!DecodeImageMemory(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), out, why)) {
        error = "image " + file.string() + ": " + why;
        return false;
    }
    return true;
}

bool DecodeImageMemory(const std::uint8_t* data, std::size_t size, Image& out, std::string& error) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    int w = 0, h = 0, channels = 0;
    // Checked before decoding so that a huge header never allocates.
    if (!CheckHeader(bytes, error, &channels)) return false;
    const int kept = KeptChannels(channels);
    // stb writes the file's channel count to channels even when it converts, so the buffer must be
    // measured by kept. For grey with alpha, channels is 2 but the buffer holds w * h * 4 bytes.
    stbi_uc* pixels = stbi_load_from_memory(data, StbLength(bytes), &w, &h, &channels, kept);
    return Accept(pixels, w, h, kept, out, error);
}

namespace {

// Where stb's PNG writer puts its bytes: our own file, so that a failure keeps the system's reason.
struct PngFile {
    std::FILE* file = nullptr;
    int error = 0;  // errno of the first failed write
};

// stb's callback returns nothing, so a failure can only be left in the context. Later chunks are
// then skipped, which keeps the first errno.
void WritePngChunk(void* context, void* data, int size) {
    auto* out = static_cast<PngFile*>(context);
    if (out->error == 0 &&
        std::fwrite(data, 1, static_cast<std::size_t>(size), out->file) != static_cast<std::size_t>(size))
        out->error = errno;
}

std::string SystemReason(int code) {
    return std::error_code(code, std::generic_category()).message();
}

}  // namespace

bool WritePng(const std::string& file, const Image& image, std::string& error) {
    // stb reads the pixels by the dimensions alone, so the vector's size has to match them before
    // encoding.
    if (!image.Valid()) {
        error = "no image to write";
        return false;
    }
    std::string why;
    const int fd = OpenForWriting(file, why);
    if (fd < 0) {
        error = "cannot create the file: " + why;
        return false;
    }
    struct stat info {};
    // Asked while the descriptor is open, for the cleanup at the end. If fstat fails, the file
    // counts as not regular and is left in place.
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    // On success the stream owns the descriptor and fclose closes it; on failure it is still ours
    // to close, after errno has been read.
    PngFile out{::fdopen(fd, "wb")};
    if (!out.file) {
        error = "cannot create the file: " + SystemReason(errno);
        ::close(fd);
        return false;
    }
    const bool encoded =
        stbi_write_png_to_func(WritePngChunk, &out, image.width, image.height, image.channels,
                               image.pixels.data(), image.width * image.channels) != 0;
    // Buffered bytes may reach the disk only here, so a full disk can first show up at the close.
    // An earlier write error takes precedence.
    if (std::fclose(out.file) != 0 && out.error == 0) out.error = errno;
    // Both tests are needed: stb's result covers the encoding, not whether the callback managed to
    // write.
    if (encoded && out.error == 0) return true;
    error = encoded ? "cannot write the file: " + SystemReason(out.error) : "cannot encode the image";
    if (regular) std::remove(file.c_str());  // a cut-off PNG is worse than none; a device stays
    return false;
}

}  // namespace nc
