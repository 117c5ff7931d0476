// An image: a sprite (a picture or a region of an atlas) tinted by a colour, optionally sliced in
// nine so that its corners keep their size, and filled partly (a bar, a gauge, a cooldown dial).
#pragma once

#include "engine/core/CodecFwd.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiDraw.h"

#include <memory>

namespace nc::ui {

enum class FillMethod { None, Horizontal, Vertical, Radial };

class Image : public Component, public UiGraphic {
    NC_COMPONENT_BODY(Image)
public:
    NC_FIELD(std::shared_ptr<Texture2D>, sprite);  // none: a flat colour
    // x, y, width, height in the picture's pixels from its top left; a zero size takes it whole.
    NC_FIELD(Vec4, region){0.0f, 0.0f, 0.0f, 0.0f};
    NC_FIELD(Color, color){1.0f, 1.0f, 1.0f, 1.0f};
    // Left, top, right and bottom border in the picture's pixels: nine-slice when any is set.
    NC_FIELD(Vec4, border){0.0f, 0.0f, 0.0f, 0.0f};
    NC_FIELD(FillMethod, fillMethod) = FillMethod::None;
    // Horizontal fills grow from the left, vertical ones from the bottom, radial ones clockwise
    // from the top; this reverses each.
    NC_FIELD(bool, fillFromEnd) = false;
    NC_FIELD(float, fillAmount) = 1.0f;
    NC_FIELD(bool, raycastTarget) = true;

    void Draw(UiDrawList& list, const UiDrawContext& context) override;
    bool RaycastTarget() const override { return raycastTarget; }

    void SetFillAmount(float amount) { fillAmount = amount; }
    void SetColor(Color value) { color = value; }

private:
    Vec4 SpriteUv() const;
    void DrawRadial(UiDrawList& list, const UiRect& r, Vec4 uv, Color c, float amount) const;
};

}  // namespace nc::ui

namespace nc {
template <>
struct Codec<ui::FillMethod>;
}  // namespace nc
