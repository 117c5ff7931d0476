// Lays text out in a box: paragraphs shaped whole, broken at spaces when wrapping, shrunk to fit
// when asked, and clipped to the box so that nothing ever spills out of it.
#pragma once

#include "engine/ui/Font.h"

#include <string_view>
#include <vector>

namespace nc::ui {

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

struct TextStyle {
    int pixelSize = 32;
    int minPixelSize = 8;  // shrinking stops here
    bool wrap = true;
    bool shrinkToFit = false;
    HorizontalAlign horizontal = HorizontalAlign::Left;
    VerticalAlign vertical = VerticalAlign::Top;
};

struct PlacedGlyph {
    std::uint32_t glyph = 0;
    Vec2 pen{};  // on the baseline, from the box's top left, y down
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;  // only those wholly inside the box
    int pixelSize = 0;                // the size laid out at (smaller than asked when shrunk)
    Vec2 size{};                      // of the text as laid out, before clipping
    bool fits = true;                 // nothing had to be clipped
};

// The size of the text with no box: its widest line and the height of its lines.
Vec2 MeasureText(Font& font, std::string_view text, int pixelSize);
TextLayout LayOutText(Font& font, std::string_view text, Vec2 box, const TextStyle& style);

}  // namespace nc::ui
