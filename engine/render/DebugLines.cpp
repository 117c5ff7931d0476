// Debug lines: each segment is clipped at the near plane, projected and painted as a thin quad.
#include "engine/render/DebugLines.h"

#include "engine/render/Camera.h"
#include "engine/render/GpuDevice.h"
#include "engine/render/Painter2D.h"

#include <cmath>

namespace nc {
namespace {
// Collects world-space segments, then turns them into screen-space quads and hands them to the
// painter in a single call. SetCamera must come before Draw in each frame, since Draw drops the
// lines and the view at its end.
constexpr float kHalfWidth = 0.75f;  // pixels
constexpr float kNear = 1.0e-4f;     // clip-space w below which a point is behind the eye
}  // namespace

void DebugLines::Add(Vec3 from, Vec3 to, Color color) {
    segments_.push_back({from, to, color});
}

void DebugLines::SetCamera(const Camera& camera) {
    viewProjection_ = camera.ProjectionMatrix() * camera.WorldToCameraMatrix();
    haveView_ = true;
}

void DebugLines::Draw(Painter2D& painter) {
    if (!haveView_) {
        segments_.clear();
        return;
    }
    const float w = static_cast<float>(painter.Width()), h = static_cast<float>(painter.Height());
    std::vector<Vertex2D> vertices;
    vertices.reserve(segments_.size() * 6);
    for (const Segment& s : segments_) {
        Vec4 a = viewProjection_ * Vec4{s.from.x, s.from.y, s.from.z, 1.0f};
        Vec4 b = viewProjection_ * Vec4{s.to.x, s.to.y, s.to.z, 1.0f};
        if (a.w < kNear && b.w < kNear) continue;
        // Moves the hidden end along the segment to w = kNear, as dividing by a w at or below zero
        // would mirror it. With w of -1 and 3 it moves about a quarter of the way. At most one end
        // is moved.
        if (a.w < kNear) a = a + (b - a) * ((kNear - a.w) / (b.w - a.w));
        if (b.w < kNear) b = b + (a - b) * ((kNear - b.w) / (a.w - b.w));
        // Y is flipped because pixel rows count down from the top.
        const Vec2 pa{(a.x / a.w * 0.5f + 0.5f) * w, (0.5f - a.y / a.w * 0.5f) * h};
        const Vec2 pb{(b.x / b.w * 0.5f + 0.5f) * w, (0.5f - b.y / b.w * 0.5f) * h};
        const Vec2 d = pb - pa;
        const float length = d.Length();
        // A segment seen end-on has no direction to widen and would divide by almost zero.
        if (length < 1.0e-3f) continue;
        const Vec2 n = Vec2{-d.y, d.x} * (kHalfWidth / length);
        const Vertex2D v0{pa + n, {}, s.color}, v1{pb + n, {}, s.color};
        const Vertex2D v2{pb - n, {}, s.color}, v3{pa - n, {}, s.color};
        vertices.insert(vertices.end(), {v0, v1, v2, v0, v2, v3});
    }
    if (!vertices.empty()) painter.DrawTriangles(vertices, nullptr);
    segments_.clear();
    haveView_ = false;
}

}  // namespace nc
