// Image drawing: whole, nine-sliced, and clipped or fanned by the fill amount.
#include "engine/ui/Image.h"

#include "engine/core/Register.h"
#include "engine/ui/UiCodecs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nc::ui {
namespace {

// Part of a quad inside `clip`, with its texture coordinates cut to match.
void ClippedQuad(UiDrawList& list, const UiRect& r, Vec4 uv, const UiRect& clip,
                 const std::shared_ptr<Texture>& texture, Color color) {
    const float x0 = std::max(r.x, clip.x), x1 = std::min(r.x + r.width, clip.x + clip.width);
    const float y0 = std::max(r.y, clip.y), y1 = std::min(r.y + r.height, clip.y + clip.height);
    // Leaves before the divisions below can meet a zero size, and drops slices that the fill has
    // cut away entirely.
    if (x1 <= x0 || y1 <= y0 || r.width <= 0.0f || r.height <= 0.0f) return;
    auto u = [&](float x) { return uv.x + (x - r.x) / r.width * (uv.z - uv.x); };
    // Texture v runs upwards while y runs down, so the top edge takes uv.w and the bottom one
    // uv.y.
    auto v = [&](float y) { return uv.w - (y - r.y) / r.height * (uv.w - uv.y); };
    list.Quad({x0, y0, x1 - x0, y1 - y0}, texture, color, {u(x0), v(y1), u(x1), v(y0)});
}

UiRect FillClip(const UiRect& r, FillMethod method, bool fromEnd, float amount) {
    if (method == FillMethod::Horizontal) {
        const float w = r.width * amount;
        return {fromEnd ? r.x + r.width - w : r.x, r.y, w, r.height};
    }
    if (method == FillMethod::Vertical) {
        const float h = r.height * amount;
        // Growing from the bottom moves the top edge: a height of 40 at amount 0.25 gives h = 10,
        // starting 30 below r.y.
        return {r.x, fromEnd ? r.y : r.y + r.height - h, r.width, h};
    }
    // Reached with no fill method and by a full radial fill, which both show the whole rectangle.
    return r;
}

}  // namespace

Vec4 Image::SpriteUv() const {
    if (!sprite || region.z <= 0.0f || region.w <= 0.0f) return {0.0f, 0.0f, 1.0f, 1.0f};
    const float w = static_cast<float>(sprite->Width()), h = static_cast<float>(sprite->Height());
    // The result is left, bottom, right, top. A region of 64, 32, 64, 32 in a 256 by 128 picture
    // gives 0.25, 0.5, 0.5, 0.75.
    return {region.x / w, 1.0f - (region.y + region.w) / h, (region.x + region.z) / w, 1.0f - region.y / h};
}

void Image::Draw(UiDrawList& list, const UiDrawContext& context) {
    Color c = Multiply(color, context.tint);
    c.a *= context.alpha;
    // Without a fill method fillAmount is ignored, so a leftover 0 there does not hide the image.
    const float amount = fillMethod == FillMethod::None ? 1.0f : std::clamp(fillAmount, 0.0f, 1.0f);
    if (c.a <= 0.0f || amount <= 0.0f) return;
    const UiRect& r = context.rect;
    const Vec4 uv = SpriteUv();
    // A partial dial is drawn as a fan without slicing; a full one goes on below as ordinary
    // quads, where the border counts again.
    if (fillMethod == FillMethod::Radial && amount < 1.0f) {
        DrawRadial(list, r, uv, c, amount);
        return;
    }
    // One clip serves all nine slices, so a partial fill cuts the picture off instead of squeezing
    // it.
    const UiRect clip = FillClip(r, fillMethod, fillFromEnd, amount);
    const std::shared_ptr<Texture> texture = sprite;  // one conversion, not one per quad
    const bool sliced = sprite && (border.x > 0.0f || border.y > 0.0f || border.z > 0.0f || border.w > 0.0f);
    if (!sliced) {
        ClippedQuad(list, r, uv, clip, texture, c);
        return;
    }
    // Corners keep their size in reference pixels (never more than half the rectangle); the
    // edges and the middle stretch.
    const float tw = static_cast<float>(sprite->Width()), th = static_cast<float>(sprite->Height());
    // With a border of 20, a scale of 2 and a width of 60, the wanted 40 is held to 30. If both
    // sides are held so, the middle column has no width and ClippedQuad skips it.
    const float left = std::min(border.x * context.scale, r.width * 0.5f);
    const float right = std::min(border.z * context.scale, r.width * 0.5f);
    const float top = std::min(border.y * context.scale, r.height * 0.5f);
    const float bottom = std::min(border.w * context.scale, r.height * 0.5f);
    const float xs[4] = {r.x, r.x + left, r.x + r.width - right, r.x + r.width};
    const float ys[4] = {r.y, r.y + top, r.y + r.height - bottom, r.y + r.height};
    // Texture cuts use the unscaled border, in picture pixels, so a corner held to half the
    // rectangle still shows its whole art, only smaller.
    const float us[4] = {uv.x, uv.x + border.x / tw, uv.z - border.z / tw, uv.z};
    // Listed from top to bottom like ys, so the values fall, and vs[row + 1] is a slice's lower
    // edge.
    const float vs[4] = {uv.w, uv.w - border.y / th, uv.y + border.w / th, uv.y};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            ClippedQuad(list, {xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]},
                        {us[col], vs[row + 1], us[col + 1], vs[row]}, clip, texture, c);
}

// A fan from the centre to the rectangle's edge; its corners are points of the fan, so the
// straight edges between them are exact.
void Image::DrawRadial(UiDrawList& list, const UiRect& r, Vec4 uv, Color c, float amount) const {
    constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;
    const float hw = r.width * 0.5f, hh = r.height * 0.5f;
    const Vec2 center = r.Center();
    const float end = amount * kTurn;
    // Angle from straight up to the top right corner: 45 degrees for a square, about 63 for 200 by
    // 100. The other three corners follow by symmetry.
    const float corner = std::atan2(hw, hh);
    std::vector<float> angles = {0.0f};
    // The corners come in rising order, and a corner equal to the end is left out, as it would add
    // an empty triangle. A square at amount 0.5 gets 0, 45, 135 and 180 degrees: three triangles.
    for (float a : {corner, kTurn * 0.5f - corner, kTurn * 0.5f + corner, kTurn - corner})
        if (a < end) angles.push_back(a);
    angles.push_back(end);
    // Mirroring x turns the sweep anticlockwise; the corner angles still fit because the rectangle
    // is symmetrical.
    const float side = fillFromEnd ? -1.0f : 1.0f;
    auto edge = [&](float a) {
        const float dx = side * std::sin(a), dy = -std::cos(a);
        // Stretches the direction until it meets the nearer of the vertical and horizontal sides.
        // A component close to zero never reaches its side, so a huge distance stands in for the
        // division.
        const float t = std::min(std::abs(dx) > 1e-6f ? hw / std::abs(dx) : 1e30f,
                                 std::abs(dy) > 1e-6f ? hh / std::abs(dy) : 1e30f);
        return Vec2{center.x + dx * t, center.y + dy * t};
    };
    auto vertex = [&](Vec2 p) {
        return Vertex2D{
            p,
            {uv.x + (p.x - r.x) / r.width * (uv.z - uv.x), uv.w - (p.y - r.y) / r.height * (uv.w - uv.y)},
            c};
    };
    std::vector<Vertex2D> fan;
    for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
        fan.push_back(vertex(center));
        fan.push_back(vertex(edge(angles[i])));
        fan.push_back(vertex(edge(angles[i + 1])));
    }
    list.Triangles(fan, sprite);
}

NC_COMPONENT(Image, NC_OP(SetFillAmount), NC_OP(SetColor))

}  // namespace nc::ui
