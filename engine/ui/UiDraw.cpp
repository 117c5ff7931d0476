// The interface draw list: batches reused from frame to frame, then painted in order.
#include "engine/ui/UiDraw.h"

#include "engine/render/Painter2D.h"

namespace nc::ui {

// Collects coloured triangles into batches by texture and hands them to the painter in the order
// they were added. Quad and Triangles append through Into, which picks the batch, and Outline is
// made of quads. The count in used_, not the size of batches_, tells which batches belong to this
// frame, so Clear can empty them and keep their storage.
Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

void UiDrawList::Clear() {
    for (std::size_t i = 0; i < used_; ++i) {
        batches_[i].vertices.clear();
        // Releases the texture too, so a batch that goes unused next frame does not keep it alive.
        batches_[i].texture.reset();
    }
    used_ = 0;
}

std::vector<Vertex2D>& UiDrawList::Into(const std::shared_ptr<Texture>& texture) {
    // Merges with the last batch only, because joining an earlier one would change what paints
    // over what: textures A, B, A make three batches.
    if (used_ > 0 && batches_[used_ - 1].texture == texture) return batches_[used_ - 1].vertices;
    if (used_ == batches_.size()) batches_.emplace_back();
    Batch& batch = batches_[used_++];
    batch.texture = texture;
    return batch.vertices;
}

void UiDrawList::Quad(const UiRect& r, const std::shared_ptr<Texture>& texture, Color color, Vec4 uv) {
    if (r.width <= 0.0f || r.height <= 0.0f || color.a <= 0.0f) return;
    // v runs up while y runs down, so the top corners take uv.w, the larger v.
    const Vertex2D tl{{r.x, r.y}, {uv.x, uv.w}, color}, tr{{r.x + r.width, r.y}, {uv.z, uv.w}, color};
    const Vertex2D bl{{r.x, r.y + r.height}, {uv.x, uv.y}, color};
    const Vertex2D br{{r.x + r.width, r.y + r.height}, {uv.z, uv.y}, color};
    std::vector<Vertex2D>& into = Into(texture);
    into.insert(into.end(), {tl, bl, br, tl, br, tr});
}

void UiDrawList::Triangles(const std::vector<Vertex2D>& vertices, const std::shared_ptr<Texture>& texture) {
    if (vertices.empty()) return;
    std::vector<Vertex2D>& into = Into(texture);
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
