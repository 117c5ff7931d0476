// Fonts for interface and world text: shaping, glyph metrics and glyph atlases, behind the engine's
// own types (the libraries live in FreeTypeFont.cpp and HarfBuzzShaper.cpp).
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Math.h"
#include "engine/image/Image.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nc::ui {

// A glyph of a shaped run, in pixels at the size it was shaped at.
struct ShapedGlyph {
    std::uint32_t glyph = 0;    // 0 is the font's missing-glyph box
    std::uint32_t cluster = 0;  // byte offset of its first character in the shaped text
    float advance = 0.0f;
    Vec2 offset{};  // from the pen position, y down
};

struct LineMetrics {
    float ascender = 0.0f;    // above the baseline
    float descender = 0.0f;   // below it, positive
    float lineHeight = 0.0f;  // baseline to baseline
};

// A rasterised glyph: coverage, and where it sits from the pen position on the baseline.
struct GlyphBitmap {
    int width = 0, height = 0;
    int left = 0, top = 0;  // bearing: left of the pen, top above the baseline
    std::vector<std::uint8_t> coverage;
};

class GlyphRasteriser {
public:
    virtual ~GlyphRasteriser() = default;
    virtual LineMetrics Metrics(int pixelSize) = 0;
    virtual GlyphBitmap Render(std::uint32_t glyph, int pixelSize) = 0;
};

class TextShaper {
public:
    virtual ~TextShaper() = default;
    // One line of UTF-8 text, left to right, with the font's kerning.
    virtual std::vector<ShapedGlyph> Shape(std::string_view utf8, int pixelSize) = 0;
};

// Both read the font file's bytes, which the font keeps alive.
std::unique_ptr<GlyphRasteriser> CreateFreeTypeRasteriser(const std::vector<std::uint8_t>& bytes,
                                                          std::string& error);
std::unique_ptr<TextShaper> CreateHarfBuzzShaper(const std::vector<std::uint8_t>& bytes, std::string& error);

// An atlas page: coverage in the alpha of a white picture, handed to the GPU when drawn after
// glyphs were added.
class AtlasTexture final : public Texture {
public:
    AtlasTexture(int size, bool mipmaps);
    int Width() const override { return image_.width; }
    int Height() const override { return image_.height; }
    GpuTexture Gpu(GpuDevice& device) override;
    // Places a glyph by shelves; false when the page is full.
    bool Insert(const GlyphBitmap& bitmap, int& x, int& y);

private:
    nc::Image image_;  // the picture type, not the interface component
    std::shared_ptr<Texture2D> texture_;
    bool mipmaps_ = false;
    bool dirty_ = true;
    int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
};

struct GlyphSlot {
    std::shared_ptr<AtlasTexture> page;  // null for a glyph with no pixels (a space)
    Vec4 uv{};                           // uMin, vMin, uMax, vMax with v up
    Vec2 offset{};                       // top left of the bitmap from the pen, y down
    Vec2 size{};
};

class Font final : public Asset {
public:
    static std::shared_ptr<Font> Decode(const std::filesystem::path& file, std::string& error);
    // The interface's default face, from the content folder.
    static std::shared_ptr<Font> Default(const std::filesystem::path& contentRoot);

    std::vector<ShapedGlyph> Shape(std::string_view utf8, int pixelSize);
    LineMetrics Metrics(int pixelSize);
    // Rasterised on first use into the face's atlas, where every size shares the pages (so labels
    // of different sizes draw together); world text wants mipmapped pages, so that it stays
    // readable at a distance.
    const GlyphSlot& Glyph(std::uint32_t glyph, int pixelSize, bool mipmapped = false);
    // Characters of the text this font has no glyph for.
    int MissingGlyphs(std::string_view utf8);

private:
    struct Atlas {
        std::vector<std::shared_ptr<AtlasTexture>> pages;
        std::map<std::pair<std::uint32_t, int>, GlyphSlot> slots;  // by glyph and pixel size
    };
    std::vector<std::uint8_t> bytes_;
    std::unique_ptr<GlyphRasteriser> rasteriser_;
    std::unique_ptr<TextShaper> shaper_;
    Atlas atlases_[2];  // plain, mipmapped
    std::map<int, LineMetrics> metrics_;
};

}  // namespace nc::ui
