// Text layout: greedy line breaking over shaped paragraphs, shrinking to whole-pixel sizes.
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nc::ui {
namespace {

struct Line {
    std::vector<PlacedGlyph> glyphs;  // pen x from the line's start
    float width = 0.0f;
};

constexpr float kSlack = 0.5f;  // half a pixel of rounding is still a fit

Line MakeLine(const std::vector<ShapedGlyph>& shaped, std::size_t begin, std::size_t end) {
    Line line;
    for (std::size_t i = begin; i < end; ++i) {
        line.glyphs.push_back({shaped[i].glyph, {line.width + shaped[i].offset.x, shaped[i].offset.y}});
        line.width += shaped[i].advance;
    }
    return line;
}

// Breaks one shaped paragraph into lines no wider than maxWidth (when wrapping): after the last
// space that fits, or between glyphs when a word alone is wider than the line.
void BreakParagraph(std::string_view paragraph, const std::vector<ShapedGlyph>& shaped, float maxWidth,
                    bool wrap, std::vector<Line>& lines) {
    constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    auto isSpace = [&](std::size_t i) {
        return shaped[i].cluster < paragraph.size() && paragraph[shaped[i].cluster] == ' ';
    };
    std::size_t start = 0;
    while (true) {
        std::size_t end = shaped.size(), next = shaped.size();
        float pen = 0.0f;
        std::size_t lastSpace = kNone;
        for (std::size_t i = start; wrap && i < shaped.size(); ++i) {
            const bool space = isSpace(i);
            if (!space && i > start && pen + shaped[i].advance > maxWidth + kSlack) {
                end = lastSpace != kNone ? lastSpace : i;
                next = lastSpace != kNone ? lastSpace + 1 : i;
                break;
            }
            if (space) lastSpace = i;
            pen += shaped[i].advance;
        }
        lines.push_back(MakeLine(shaped, start, end));
        if (next >= shaped.size()) return;
        start = next;
    }
}

std::vector<Line> BreakLines(Font& font, std::string_view text, int pixelSize, float maxWidth, bool wrap) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        const std::string_view paragraph =
            text.substr(start, end == std::string_view::npos ? end : end - start);
        BreakParagraph(paragraph, font.Shape(paragraph, pixelSize), maxWidth, wrap, lines);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

Vec2 Extent(const std::vector<Line>& lines, const LineMetrics& m) {
    float width = 0.0f;
    for (const Line& l : lines) width = std::max(width, l.width);
    return {width, m.lineHeight * static_cast<float>(lines.size())};
}

bool Fits(Vec2 extent, Vec2 box) {
    return extent.x <= box.x + kSlack && extent.y <= box.y + kSlack;
}

}  // namespace

Vec2 MeasureText(Font& font, std::string_view text, int pixelSize) {
    return Extent(BreakLines(font, text, pixelSize, 0.0f, false), font.Metrics(pixelSize));
}

TextLayout LayOutText(Font& font, std::string_view text, Vec2 box, const TextStyle& style) {
    TextLayout out;
    int size = std::max(1, style.pixelSize);
    std::vector<Line> lines = BreakLines(font, text, size, box.x, style.wrap);
    Vec2 extent = Extent(lines, font.Metrics(size));
    // The largest whole-pixel size that fits (whole pixels keep text crisp), found by halving:
    // wrapped text grows with its size, so the sizes that fit are the ones below some bound.
    const int smallest = std::max(1, std::min(style.minPixelSize, size));
    if (style.shrinkToFit && !Fits(extent, box) && size > smallest) {
        int lo = smallest, hi = size - 1;  // lo is taken when nothing fits
        while (lo < hi) {
            const int mid = (lo + hi + 1) / 2;
            if (Fits(Extent(BreakLines(font, text, mid, box.x, style.wrap), font.Metrics(mid)), box))
                lo = mid;
            else
                hi = mid - 1;
        }
        size = lo;
        lines = BreakLines(font, text, size, box.x, style.wrap);
        extent = Extent(lines, font.Metrics(size));
    }
    const LineMetrics m = font.Metrics(size);
    out.pixelSize = size;
    out.size = extent;
    out.fits = Fits(extent, box);

    const float shown = std::min(extent.y, std::floor((box.y + kSlack) / m.lineHeight) * m.lineHeight);
    float top = 0.0f;
    if (style.vertical == VerticalAlign::Middle) top = (box.y - shown) * 0.5f;
    if (style.vertical == VerticalAlign::Bottom) top = box.y - shown;
    top = std::max(0.0f, top);
    for (std::size_t row = 0; row < lines.size(); ++row) {
        const float lineTop = top + m.lineHeight * static_cast<float>(row);
        if (lineTop + m.lineHeight > box.y + kSlack) break;  // lines below the box are dropped
        const Line& line = lines[row];
        float left = 0.0f;
        if (style.horizontal == HorizontalAlign::Center) left = (box.x - line.width) * 0.5f;
        if (style.horizontal == HorizontalAlign::Right) left = box.x - line.width;
        left = std::max(0.0f, left);
        const float baseline = std::round(lineTop + m.ascender);
        for (std::size_t i = 0; i < line.glyphs.size(); ++i) {
            const PlacedGlyph& g = line.glyphs[i];
            const float advanceEnd = i + 1 < line.glyphs.size() ? line.glyphs[i + 1].pen.x : line.width;
            if (left + advanceEnd > box.x + kSlack) break;  // glyphs past the right edge are dropped
            out.glyphs.push_back({g.glyph, {std::round(left + g.pen.x), baseline + g.pen.y}});
        }
    }
    return out;
}

}  // namespace nc::ui
