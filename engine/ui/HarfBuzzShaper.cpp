// Lines of text shaped by HarfBuzz (kerning and ligatures of the font's own tables).
#include "engine/ui/Font.h"

#include <hb.h>

namespace nc::ui {
namespace {

// Holds one HarfBuzz font and one reusable buffer, and turns a line of UTF-8 into positioned
// glyphs. CreateHarfBuzzShaper hands the shaper out only once Open has succeeded, so Shape relies
// on both handles being set. Shape refills the shared buffer on each call, so two calls must not
// overlap.
class HarfBuzzShaper final : public TextShaper {
public:
    ~HarfBuzzShaper() override {
        if (buffer_) hb_buffer_destroy(buffer_);
        if (font_) hb_font_destroy(font_);
    }

    bool Open(const std::vector<std::uint8_t>& bytes, std::string& error) {
        // READONLY mode makes HarfBuzz point at the caller's bytes instead of copying them, so
        // they must outlive the shaper.
        hb_blob_t* blob =
            hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                           HB_MEMORY_MODE_READONLY, nullptr, nullptr);
        hb_face_t* face = hb_face_create(blob, 0);
        // The face keeps its own reference to the blob, as the font does to the face, so only the
        // local references go here.
        hb_blob_destroy(blob);
        const bool empty = hb_face_get_glyph_count(face) == 0;
        font_ = hb_font_create(face);
        hb_face_destroy(face);
        buffer_ = hb_buffer_create();
        if (empty) error = "not a font HarfBuzz can read";
        return !empty;
    }

    std::vector<ShapedGlyph> Shape(std::string_view utf8, int pixelSize) override {
        const int scale = pixelSize * 64;
        // Positions come back in 1/64 pixel: at size 20 the scale is 1280, and an advance of 704
        // reads as 11 pixels.
        hb_font_set_scale(font_, scale, scale);
        hb_buffer_reset(buffer_);
        hb_buffer_add_utf8(buffer_, utf8.data(), static_cast<int>(utf8.size()), 0,
                           static_cast<int>(utf8.size()));
        hb_buffer_set_direction(buffer_, HB_DIRECTION_LTR);
        // Fills in the script and language from the text; the direction set above stays.
        hb_buffer_guess_segment_properties(buffer_);
        hb_shape(font_, buffer_, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer_, &count);
        std::vector<ShapedGlyph> glyphs(count);
        for (unsigned i = 0; i < count; ++i) {
            // After shaping, codepoint holds a glyph index, no longer a character.
            glyphs[i].glyph = info[i].codepoint;
            glyphs[i].cluster = info[i].cluster;
            glyphs[i].advance = static_cast<float>(pos[i].x_advance) / 64.0f;
            // HarfBuzz's y points up and the interface's down, hence the minus.
            glyphs[i].offset = {static_cast<float>(pos[i].x_offset) / 64.0f,
                                static_cast<float>(-pos[i].y_offset) / 64.0f};
        }
        return glyphs;
    }

private:
    hb_font_t* font_ = nullptr;
    hb_buffer_t* buffer_ = nullptr;
};

}  // namespace

std::unique_ptr<TextShaper> CreateHarfBuzzShaper(const std::vector<std::uint8_t>& bytes, std::string& error) {
    auto shaper = std::make_unique<HarfBuzzShaper>();
    if (!shaper->Open(bytes, error)) return nullptr;
    return shaper;
}

}  // namespace nc::ui
