// World-space line segments drawn over the finished image (debug views): collected during a
// frame, drawn with the interface for one camera's view, then cleared.
#pragma once

#include "engine/core/Math.h"

#include <vector>

namespace nc {

class Camera;
class Painter2D;

class DebugLines {
public:
    void Add(Vec3 from, Vec3 to, Color color);
    // The view the lines are seen through this frame; without one nothing is drawn.
    void SetCamera(const Camera& camera);
    std::size_t Count() const { return segments_.size(); }
    // Draws and forgets this frame's lines.
    void Draw(Painter2D& painter);

private:
    struct Segment {
        Vec3 from, to;
        Color color;
    };
    std::vector<Segment> segments_;
    Mat4 viewProjection_{};
    bool haveView_ = false;
};

}  // namespace nc
