// The renderer's hook for full-screen pictures: a component implementing this paints over the
// finished scene and its effects, under the interface (a video shown full screen).
#pragma once

namespace nc {

class Painter2D;

class ScreenLayerListener {
public:
    virtual ~ScreenLayerListener() = default;
    virtual void OnPaintScreen(Painter2D& painter) = 0;
};

}  // namespace nc
