// Draws the interface over the finished image: textured, coloured triangles in pixels from the top left.
#pragma once

#include "engine/render/GpuDevice.h"

#include <memory>
#include <vector>

namespace nc {

class ShaderCache;
class Texture;

class Painter2D {
public:
    Painter2D(GpuDevice& device, ShaderCache& shaders) : device_(device), shaders_(shaders) {}

    int Width() const { return width_; }
    int Height() const { return height_; }

    // A rectangle in pixels. `uv` is (uMin, vMin, uMax, vMax) of the texture, v up, so the default
    // shows the picture upright. A null texture paints the flat colour. Colours are linear.
    void DrawQuad(float x, float y, float width, float height, const std::shared_ptr<Texture>& texture,
                  Color color, Vec4 uv = {0.0f, 0.0f, 1.0f, 1.0f});
    void DrawTriangles(const std::vector<Vertex2D>& vertices, const std::shared_ptr<Texture>& texture);

    // Used by the renderer around the overlay drawer.
    void Begin(GpuTarget target, int width, int height);
    void End();

private:
    void Flush();
    void Use(const std::shared_ptr<Texture>& texture);

    GpuDevice& device_;
    ShaderCache& shaders_;
    GpuTarget target_;
    int width_ = 0, height_ = 0;
    bool active_ = false;
    std::shared_ptr<Texture> texture_;
    std::vector<Vertex2D> vertices_;
};

}  // namespace nc
