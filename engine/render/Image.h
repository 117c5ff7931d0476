// An RGBA8 picture in memory (rows top to bottom), with PNG reading and writing.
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
    std::vector<std::uint8_t> rgba;  // width * height * 4, the top row first

    const std::uint8_t* Pixel(int x, int y) const {
        return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    }
    void FlipRows();  // top-to-bottom <-> bottom-to-top, as GL wants
};

inline constexpr int kMaxImageSide = 8192;

// PNG, JPEG, TGA or BMP; the error names the file and what is wrong.
bool DecodeImageFile(const std::filesystem::path& file, Image& out, std::string& error);
bool DecodeImageMemory(const std::uint8_t* data, std::size_t size, Image& out, std::string& error);
// The error says what failed, with the system's reason; the caller names the file.
bool WritePng(const std::string& file, const Image& image, std::string& error);

}  // namespace nc
