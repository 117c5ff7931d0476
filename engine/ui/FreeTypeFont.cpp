// Glyph metrics and coverage bitmaps through FreeType.
#include "engine/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace nc::ui {
namespace {

// Implements GlyphRasteriser on one FreeType face. Open must succeed before the other methods are
// used, and the factory returns null when it does not. Metrics and Render both go through SetSize,
// since the face has one current size. When a FreeType call fails they return empty results
// without an error.
class FreeTypeRasteriser final : public GlyphRasteriser {
public:
    ~FreeTypeRasteriser() override {
        // The face goes first, because closing the library also destroys the faces it still holds.
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }

    bool Open(const std::vector<std::uint8_t>& bytes, std::string& error) {
        if (FT_Init_FreeType(&library_) != 0) {
            error = "cannot start FreeType";
            return false;
        }
        // FreeType reads these bytes in place, so the vector must not be freed or resized while
        // the face is open.
        if (FT_New_Memory_Face(library_, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face_) != 0) {
            face_ = nullptr;
            error = "not a font FreeType can read";
            return false;
        }
        return true;
    }

    LineMetrics Metrics(int pixelSize) override {
        LineMetrics m;
        if (!SetSize(pixelSize)) return m;
        const FT_Size_Metrics& sm = face_->size->metrics;
        // FreeType gives these in 64ths of a pixel, so 832 is 13 pixels. Its descender is negative
        // below the baseline, hence the sign change.
        m.ascender = static_cast<float>(sm.ascender) / 64.0f;
        m.descender = static_cast<float>(-sm.descender) / 64.0f;
        m.lineHeight = static_cast<float>(sm.height) / 64.0f;
        return m;
    }

    GlyphBitmap Render(std::uint32_t glyph, int pixelSize) override {
        GlyphBitmap out;
        if (!SetSize(pixelSize) || FT_Load_Glyph(face_, glyph, FT_LOAD_TARGET_LIGHT) != 0 ||
            FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL) != 0)
            return out;
        const FT_Bitmap& b = face_->glyph->bitmap;
        out.width = static_cast<int>(b.width);
        out.height = static_cast<int>(b.rows);
        out.left = face_->glyph->bitmap_left;
        out.top = face_->glyph->bitmap_top;
        out.coverage.resize(static_cast<std::size_t>(out.width) * out.height);
        // Copied out because the next load overwrites the face's glyph slot, and row by row
        // because the pitch may be larger than the width.
        for (int row = 0; row < out.height; ++row)
            for (int col = 0; col < out.width; ++col)
                out.coverage[static_cast<std::size_t>(row) * out.width + col] = b.buffer[row * b.pitch + col];
        return out;
    }

private:
    bool SetSize(int pixelSize) {
        if (pixelSize == size_) return true;
        if (FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
        // Recorded only after success, so a size that failed is tried again next time.
        size_ = pixelSize;
        return true;
    }

    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    int size_ = 0;
};

}  // namespace

std::unique_ptr<GlyphRasteriser> CreateFreeTypeRasteriser(const std::vector<std::uint8_t>& bytes,
                                                          std::string& error) {
    auto rasteriser = std::make_unique<FreeTypeRasteriser>();
    if (!rasteriser->Open(bytes, error)) return nullptr;
    return rasteriser;
}

}  // namespace nc::ui
