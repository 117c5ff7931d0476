// A text label: text in a box with a colour, a size in reference pixels and an alignment; text too
// long for its box wraps, shrinks or is cut at the box as the label says, and never spills.
#pragma once

#include "engine/core/CodecFwd.h"
#include "engine/core/Object.h"
#include "engine/ui/Font.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiDraw.h"

#include <memory>
#include <string>

namespace nc::ui {

class TextLabel : public Component, public UiGraphic {
    NC_COMPONENT_BODY(TextLabel)
public:
    NC_FIELD(std::string, text);
    NC_FIELD(std::string, textKey);         // set: the text is the interface's text for this key
    NC_FIELD(std::shared_ptr<Font>, font);  // none: the interface's default face
    NC_FIELD(Color, color){1.0f, 1.0f, 1.0f, 1.0f};
    NC_FIELD(float, fontSize) = 36.0f;  // reference pixels, scaled with the canvas
    NC_FIELD(HorizontalAlign, alignment) = HorizontalAlign::Left;
    NC_FIELD(VerticalAlign, verticalAlignment) = VerticalAlign::Top;
    NC_FIELD(bool, wrap) = true;
    NC_FIELD(bool, shrinkToFit) = false;
    NC_FIELD(float, minFontSize) = 18.0f;  // 12 px on a 1280x720 screen, for the 1920x1080 reference
    NC_FIELD(bool, raycastTarget) = false;

    void OnCreate() override;
    void Draw(UiDrawList& list, const UiDrawContext& context) override;
    bool RaycastTarget() const override { return raycastTarget; }

    void SetText(std::string value) { text = std::move(value); }
    // The layout in a box of that many screen pixels at that canvas scale; kept while nothing
    // that shapes it changes.
    const TextLayout& Layout(Vec2 box, float scale);

private:
    Font* ResolvedFont();
    void WarnOfMissingGlyphs();
    struct Key {
        std::string text;
        const Font* font = nullptr;
        Vec2 box{};
        int pixelSize = 0, minPixelSize = 0;
        bool wrap = false, shrink = false;
        HorizontalAlign horizontal = HorizontalAlign::Left;
        VerticalAlign vertical = VerticalAlign::Top;
        bool operator==(const Key&) const = default;
    };
    std::shared_ptr<Font> defaultFont_;
    std::string warnedText_;
    Key key_;
    TextLayout layout_;
    bool laidOut_ = false;
};

}  // namespace nc::ui

namespace nc {
template <>
struct Codec<ui::HorizontalAlign>;
template <>
struct Codec<ui::VerticalAlign>;
}  // namespace nc
