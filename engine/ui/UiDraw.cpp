// The interface draw list: batches reused from frame to frame, then painted in order.
#include "engine/ui/UiDraw.h"

#include "engine/render/Painter2D.h"

#include <algorithm>

namespace nc::ui {

// Collects coloured triangles into batches by texture and hands them to the painter in the order
// they were added. Quad and Triangles append through Into, which picks the batch, and Outline is
// made of quads. The count in used_, not the size of batches_, tells which batches belong to this
// frame, so Clear can empty them and keep their storage.
Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

namespace {

bool Overlap(const UiRect& a, const UiRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

float Area(const UiRect& r) {
    return r.width * r.height;
}

UiRect Union(const UiRect& a, const UiRect& b) {
    const float x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.x + a.width, b.x + b.width) - x, std::max(a.y + a.height, b.y + b.height) - y};
}

UiRect BoundsOf(const std::vector<Vertex2D>& vertices) {
    Vec2 low = vertices.front().position, high = low;
    for (const Vertex2D& v : vertices) {
        low = {std::min(low.x, v.position.x), std::min(low.y, v.position.y)};
        high = {std::max(high.x, v.position.x), std::max(high.y, v.position.y)};
    }
    return {low.x, low.y, high.x - low.x, high.y - low.y};
}

}  // namespace

void UiDrawList::Clear() {
    for (std::size_t i = 0; i < used_; ++i) {
        batches_[i].vertices.clear();
        batches_[i].pieces.clear();
        batches_[i].texture.reset();
    }
    for (std::vector<PieceRef>& pieces : cells_) pieces.clear();
    used_ = 0;
    lastJoin_ = kNone;
}

template <class Visit>
void UiDrawList::ForEachCell(const UiRect& r, Visit visit) {
    // Beyond the grid the edge cells stand for everything further out: coarser, still exact, as
    // the overlap test is made on the pieces themselves.
    const auto cell = [](float at) {
        return std::clamp(static_cast<int>(at / kCellPixels), 0, kCellsPerSide - 1);
    };
    const int x0 = cell(r.x), x1 = cell(r.x + r.width), y1 = cell(r.y + r.height);
    for (int y = cell(r.y); y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) visit(cells_[static_cast<std::size_t>(y * kCellsPerSide + x)]);
}

// The piece must draw after every batch holding something it overlaps; any batch of its texture
// from the last of those on will do, since nothing after that one lies under it.
std::vector<Vertex2D>& UiDrawList::Into(const std::shared_ptr<Texture>& texture, const UiRect& bounds) {
    std::size_t under = 0;  // one past the last batch with something under the piece
    ForEachCell(bounds, [&](const std::vector<PieceRef>& nearby) {
        for (const PieceRef& p : nearby)
            if (p.batch >= under && Overlap(batches_[p.batch].pieces[p.piece], bounds)) under = p.batch + 1;
    });
    std::size_t join = under > 0 ? under - 1 : 0;
    while (join < used_ && batches_[join].texture != texture) ++join;
    if (join == used_) {
        if (used_ == batches_.size()) batches_.emplace_back();
        batches_[used_++].texture = texture;
    }
    // The glyphs of a label and the slices of an image arrive one after another: while they stay
    // close they count as one piece, which keeps the cells' lists short.
    std::vector<UiRect>& pieces = batches_[join].pieces;
    const bool follows = join == lastJoin_ && !pieces.empty();
    if (follows && Area(Union(pieces.back(), bounds)) <= 2.0f * (Area(pieces.back()) + Area(bounds)))
        pieces.back() = Union(pieces.back(), bounds);
    else
        pieces.push_back(bounds);
    lastJoin_ = join;
    const PieceRef added{static_cast<std::uint32_t>(join), static_cast<std::uint32_t>(pieces.size() - 1)};
    ForEachCell(bounds, [&](std::vector<PieceRef>& nearby) {
        if (nearby.empty() || nearby.back() != added) nearby.push_back(added);
    });
    return batches_[join].vertices;
}

void UiDrawList::Quad(const UiRect& r, const std::shared_ptr<Texture>& texture, Color color, Vec4 uv) {
    if (r.width <= 0.0f || r.height <= 0.0f || color.a <= 0.0f) return;
    const Vertex2D tl{{r.x, r.y}, {uv.x, uv.w}, color}, tr{{r.x + r.width, r.y}, {uv.z, uv.w}, color};
    const Vertex2D bl{{r.x, r.y + r.height}, {uv.x, uv.y}, color};
    const Vertex2D br{{r.x + r.width, r.y + r.height}, {uv.z, uv.y}, color};
    std::vector<Vertex2D>& into = Into(texture, r);
    into.insert(into.end(), {tl, bl, br, tl, br, tr});
}

void UiDrawList::Triangles(const std::vector<Vertex2D>& vertices, const std::shared_ptr<Texture>& texture) {
    if (vertices.empty()) return;
    std::vector<Vertex2D>& into = Into(texture, BoundsOf(vertices));
    into.insert(into.end(), vertices.begin(), vertices.end());
}

void UiDrawList::Outline(const UiRect& r, float t, Color color) {
    Quad({r.x, r.y, r.width, t}, nullptr, color);
    Quad({r.x, r.y + r.height - t, r.width, t}, nullptr, color);
    // The side strips leave out the corners, which a translucent colour would otherwise cover
    // twice: in a 40-pixel-high frame with t = 2 they are 36 high.
    Quad({r.x, r.y + t, t, r.height - 2 * t}, nullptr, color);
    Quad({r.x + r.width - t, r.y + t, t, r.height - 2 * t}, nullptr, color);
}

void UiDrawList::Submit(Painter2D& painter) const {
    for (std::size_t i = 0; i < used_; ++i) painter.DrawTriangles(batches_[i].vertices, batches_[i].texture);
}

}  // namespace nc::ui
