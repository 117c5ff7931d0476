// What interface components draw into: triangles in screen pixels batched by texture, built on the
// CPU each frame and handed to the renderer's painter (when there is one). A piece joins an earlier
// batch of its texture when nothing drawn in between overlaps it, so a menu of many widgets costs
// a few batches, and what overlaps still draws in hierarchy order.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/GpuDevice.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace nc {
class Painter2D;
class Texture;
}  // namespace nc

namespace nc::ui {

// A rectangle in screen pixels from the top left, y down.
struct UiRect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    bool Contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool operator==(const UiRect&) const = default;
};

class UiDrawList {
public:
    struct Batch {
        std::shared_ptr<Texture> texture;  // null: flat colour
        std::vector<Vertex2D> vertices;
        std::vector<UiRect> pieces;  // the bounds of what each call added, for the overlap test
    };

    void Clear();
    // `uv` is (uMin, vMin, uMax, vMax) with v up, as the painter takes it.
    void Quad(const UiRect& r, const std::shared_ptr<Texture>& texture, Color color,
              Vec4 uv = {0.0f, 0.0f, 1.0f, 1.0f});
    void Triangles(const std::vector<Vertex2D>& vertices, const std::shared_ptr<Texture>& texture);
    // A frame of `thickness` pixels just inside the rectangle.
    void Outline(const UiRect& r, float thickness, Color color);

    const std::vector<Batch>& Batches() const { return batches_; }
    std::size_t BatchCount() const { return used_; }
    void Submit(Painter2D& painter) const;

private:
    std::vector<Vertex2D>& Into(const std::shared_ptr<Texture>& texture, const UiRect& bounds);
    template <class Visit>
    void ForEachCell(const UiRect& r, Visit visit);
    std::vector<Batch> batches_;  // kept between frames so their storage is reused
    std::size_t used_ = 0;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t lastJoin_ = kNone;  // the batch the previous call went into
    // Which pieces lie in each square of the screen, so that the overlap test looks only nearby.
    struct PieceRef {
        std::uint32_t batch, piece;
        bool operator==(const PieceRef&) const = default;
    };
    static constexpr float kCellPixels = 64.0f;
    static constexpr int kCellsPerSide = 64;
    std::vector<std::vector<PieceRef>> cells_ =
        std::vector<std::vector<PieceRef>>(kCellsPerSide * kCellsPerSide);
};

// Where and how a graphic draws this frame.
struct UiDrawContext {
    UiRect rect;
    float alpha = 1.0f;      // the product of the groups above it
    Color tint{1, 1, 1, 1};  // a button's state colour, for graphics on its own object
    float scale = 1.0f;      // the canvas's reference-pixel scale
};

Color Multiply(Color a, Color b);

// Components that paint themselves implement this beside Component.
class UiGraphic {
public:
    virtual ~UiGraphic() = default;
    virtual void Draw(UiDrawList& list, const UiDrawContext& context) = 0;
    // Whether it catches pointers (so that what lies under it does not get them).
    virtual bool RaycastTarget() const = 0;
};

// A mouse or a finger over the interface.
struct UiPointer {
    std::int64_t id = 0;  // kMouse or the touch id
    Vec2 position{};      // screen pixels
    Vec2 delta{};         // since the previous frame
    UiRect rect;          // the handler's rectangle this frame
    float scale = 1.0f;   // the handler's canvas scale
    static constexpr std::int64_t kMouse = std::numeric_limits<std::int64_t>::min();  // no touch id
};

// Components that take pointer events implement this beside Component. Down, drags and up go to
// the handler the pointer went down on, wherever it moves.
class UiPointerHandler {
public:
    virtual ~UiPointerHandler() = default;
    virtual bool TakesPointer() const { return true; }
    virtual void PointerEnter(const UiPointer&) {}
    virtual void PointerExit(const UiPointer&) {}
    virtual void PointerDown(const UiPointer&) {}
    virtual void PointerDrag(const UiPointer&) {}
    // `inside`: released over this handler, which makes it a click.
    virtual void PointerUp(const UiPointer&, bool inside) = 0;
};

}  // namespace nc::ui
