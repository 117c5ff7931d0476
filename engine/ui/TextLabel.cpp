// Text labels: laid out at the canvas's pixel size, so that glyphs are rasterised for the size they
// are shown at and stay crisp at any scale.
#include "engine/ui/TextLabel.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/ui/StringTable.h"
#include "engine/ui/UiCodecs.h"

#include <algorithm>
#include <cmath>

namespace nc::ui {

void TextLabel::OnCreate() {
    ResolveTextKey(*this, textKey, text);
}

Font* TextLabel::ResolvedFont() {
    if (font) return font.get();
    if (!defaultFont_) defaultFont_ = Font::Default(Context().contentRoot);
    return defaultFont_.get();
}

const TextLayout& TextLabel::Layout(Vec2 box, float scale) {
    Font* face = ResolvedFont();
    Key key{text,
            face,
            box,
            std::max(1, static_cast<int>(std::lround(fontSize * scale))),
            std::max(1, static_cast<int>(std::lround(minFontSize * scale))),
            wrap,
            shrinkToFit,
            alignment,
            verticalAlignment};
    if (laidOut_ && key == key_) return layout_;
    key_ = std::move(key);
    laidOut_ = true;
    TextStyle style;
    style.pixelSize = key_.pixelSize;
    style.minPixelSize = key_.minPixelSize;
    style.wrap = wrap;
    style.shrinkToFit = shrinkToFit;
    style.horizontal = alignment;
    style.vertical = verticalAlignment;
    layout_ = face ? LayOutText(*face, text, box, style) : TextLayout{};
    WarnOfMissingGlyphs();
    return layout_;
}

// Content whose characters the face lacks would show boxes: said once per text, with where.
void TextLabel::WarnOfMissingGlyphs() {
    const auto missing = std::count_if(layout_.glyphs.begin(), layout_.glyphs.end(),
                                       [](const PlacedGlyph& g) { return g.glyph == 0; });
    if (missing == 0 || text == warnedText_) return;
    warnedText_ = text;
    // Appended piece by piece: GCC 12's optimiser warns falsely (-Wrestrict) on a chain of +.
    std::string message = "ui: ";
    message.append(Owner().Path()).append(": TextLabel: ").append(std::to_string(missing));
    message.append(" characters of '").append(text).append("' are missing from the font");
    Log::Warning(message);
}

void TextLabel::Draw(UiDrawList& list, const UiDrawContext& context) {
    Color c = Multiply(color, context.tint);
    c.a *= context.alpha;
    if (c.a <= 0.0f || text.empty()) return;
    const TextLayout& layout = Layout({context.rect.width, context.rect.height}, context.scale);
    Font* face = ResolvedFont();
    if (!face) return;
    const float x = std::round(context.rect.x), y = std::round(context.rect.y);
    for (const PlacedGlyph& g : layout.glyphs) {
        const GlyphSlot& slot = face->Glyph(g.glyph, layout.pixelSize);
        if (!slot.page) continue;
        list.Quad({x + g.pen.x + slot.offset.x, y + g.pen.y + slot.offset.y, slot.size.x, slot.size.y},
                  slot.page, c, slot.uv);
    }
}

NC_COMPONENT(TextLabel, NC_OP(SetText))

}  // namespace nc::ui
