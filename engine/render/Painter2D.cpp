// The interface painter: batches triangles by texture and draws them alpha-blended over the final image.
#include "engine/render/Painter2D.h"

#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace nc {

// Collects interface triangles on the CPU and draws each run that shares a texture as one batch.
// Begin sets the target and empties the state, the draw calls append vertices while active_ is
// set, and End draws what is left. Batches go out in call order, which alpha blending depends on.
void Painter2D::Begin(GpuTarget target, int width, int height) {
    target_ = target;
    width_ = width;
    height_ = height;
    active_ = true;
    vertices_.clear();
    texture_.reset();
}

void Painter2D::End() {
    Flush();
    active_ = false;
    texture_.reset();
}

void Painter2D::Use(const std::shared_ptr<Texture>& texture) {
    const std::shared_ptr<Texture> wanted = texture ? texture : Texture2D::White();
    if (wanted != texture_) {
        // The waiting vertices belong to the old texture, so they must be drawn before it is
        // replaced.
        Flush();
        texture_ = wanted;
    }
}

void Painter2D::DrawQuad(float x, float y, float w, float h, const std::shared_ptr<Texture>& texture,
                         Color color, Vec4 uv) {
    if (!active_) return;
    Use(texture);
    // Pixels count downwards and v upwards, so the top edge takes uv.w: by default the top left
    // corner gets (0, 1).
    const Vertex2D tl{{x, y}, {uv.x, uv.w}, color}, tr{{x + w, y}, {uv.z, uv.w}, color};
    const Vertex2D bl{{x, y + h}, {uv.x, uv.y}, color}, br{{x + w, y + h}, {uv.z, uv.y}, color};
    vertices_.insert(vertices_.end(), {tl, bl, br, tl, br, tr});
}

void Painter2D::DrawTriangles(const std::vector<Vertex2D>& vertices,
                              const std::shared_ptr<Texture>& texture) {
    if (!active_) return;
    Use(texture);
    // Drops an incomplete last triangle: of 8 vertices, 6 are kept.
    vertices_.insert(vertices_.end(), vertices.begin(),
                     vertices.end() - static_cast<std::ptrdiff_t>(vertices.size() % 3));
}

void Painter2D::Flush() {
    if (vertices_.empty() || !texture_) return;
    ShaderProgram* program = shaders_.Get("sprite", 0);
    if (program) {
        RasterState state;
        state.depthTest = false;
        state.depthWrite = false;
        state.cull = CullMode::None;
        state.blend = BlendMode::Alpha;
        device_.SetRasterState(state);
        device_.BindTarget(target_, 0, 0, width_, height_);
        device_.UseProgram(program->gpu);
        device_.SetUniform(program->Location("uScreenSize"),
                           Vec2{static_cast<float>(width_), static_cast<float>(height_)});
        device_.BindTexture(0, texture_->Gpu(device_));
        device_.SetUniform(program->Location("uTexture"), 0);
        device_.Draw2D(vertices_.data(), static_cast<int>(vertices_.size()));
    }
    // Cleared even without a program, so undrawn vertices do not pile up.
    vertices_.clear();
}

}  // namespace nc
