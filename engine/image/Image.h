// An 8-bit picture in memory (grey, RGB or RGBA; rows top to bottom), with PNG reading and writing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace nc {

struct Image {
    int width = 0;
    int height = 0;
    int channels = 4;                  // 1 (grey), 3 (RGB) or 4 (RGBA)
    std::vector<std::uint8_t> pixels;  // width * height * channels, the top row first

    const std::uint8_t* Pixel(int x, int y) const {
        return &pixels[(static_cast<std::size_t>(y) * width + x) * channels];
    }
    bool Valid() const {
        return width > 0 && height > 0 && (channels == 1 || channels == 3 || channels == 4) &&
               pixels.size() == static_cast<std::size_t>(width) * height * channels;
    }
    void FlipRows();  // top-to-bottom <-> bottom-to-top, as GL wants
};

inline constexpr int kMaxImageSide = 8192;
inline constexpr std::size_t kMaxImageFileBytes = std::size_t{256} << 20;

// PNG, JPEG, TGA or BMP; the error names the file and what is wrong. Grey and RGB pictures keep
// their channels (grey with alpha becomes RGBA).
bool DecodeImageFile(const std::filesystem::path& file, Image& out, std::string& error);
// Reads a picture file whose header is one we take, without decoding its pixels. Only a regular
// file is opened: a FIFO or a device in a picture's place is refused, never waited on.
bool ReadImageFile(const std::filesystem::path& file, std::string& bytes, std::string& error);
bool DecodeImageMemory(const std::uint8_t* data, std::size_t size, Image& out, std::string& error);
// The error says what failed, with the system's reason; the caller names the file.
bool WritePng(const std::string& file, const Image& image, std::string& error);

}  // namespace nc
