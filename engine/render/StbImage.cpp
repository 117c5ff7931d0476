// Image decoding and PNG writing through stb_image and stb_image_write.
#include "engine/render/Image.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>

namespace nc {

// Decodes image files and encoded bytes into four-channel pixels, and writes such pixels out as
// PNG. Both decoders read the header and check the size before decoding, then hand the decoded
// buffer to Accept, which checks it again and copies it out. Failures return false with a message
// in `error`, and a failed decode leaves `out` as it was.
void Image::FlipRows() {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // Only half the rows are visited, since each swap settles two: at height 5, rows 0 and 4 then
    // 1 and 3 change places, and row 2 stays.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(row * y),
                         rgba.begin() + static_cast<std::ptrdiff_t>(row * (y + 1)),
                         rgba.begin() + static_cast<std::ptrdiff_t>(row * (height - 1 - y)));
}

namespace {

// Takes ownership of `pixels`: a buffer that isn't null is freed on both the refusing and the
// accepting path.
bool Accept(stbi_uc* pixels, int w, int h, Image& out, std::string& error) {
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
    // The cast comes first so that the product is computed in size_t, not int. A 2x3 image copies
    // 24 bytes.
    out.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return true;
}

}  // namespace

bool DecodeImageFile(const std::filesystem::path& file, Image& out, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // Checked before decoding so that a huge header never allocates.
    if (!stbi_info(file.string().c_str(), &w, &h, &channels)) {
        error =
            "image " + file.string() + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "cannot read");
        return false;
    }
    if (w > kMaxImageSide || h > kMaxImageSide) {
        error =
            "image " + file.string() + ": " + std::to_string(w) + "x" + std::to_string(h) + " is too large";
        return false;
    }
    std::string why;
    // The final 4 makes stb return four channels whatever the file holds; `channels` only receives
    // the file's own count.
    if (!Accept(stbi_load(file.string().c_str(), &w, &h, &channels, 4), w, h, out, why)) {
        error = "image " + file.string() + ": " + why;
        return false;
    }
    return true;
}

bool DecodeImageMemory(const std::uint8_t* data, std::size_t size, Image& out, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // stb takes the length as an int, so a larger size is capped at 2147483647 instead of turning
    // negative in the cast.
    const int length = static_cast<int>(std::min<std::size_t>(size, 0x7fffffff));
    if (!stbi_info_from_memory(data, length, &w, &h, &channels) || w > kMaxImageSide || h > kMaxImageSide) {
        error = stbi_failure_reason() ? stbi_failure_reason() : "image too large";
        return false;
    }
    return Accept(stbi_load_from_memory(data, length, &w, &h, &channels, 4), w, h, out, error);
}

bool WritePng(const std::string& file, const Image& image, std::string& error) {
    // stb reads height rows of width * 4 bytes and knows nothing of the vector's length, so the
    // size must match exactly: 2x2 needs 16 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        error = "screenshot " + file + ": no image to write";
        return false;
    }
    if (!stbi_write_png(file.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        error = "screenshot " + file + ": cannot write the file";
        return false;
    }
    return true;
}

}  // namespace nc
