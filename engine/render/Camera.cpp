// The camera component: its matrices, viewport conversions and drawing on demand.
#include "engine/render/Camera.h"

#include "engine/core/Context.h"
#include "engine/core/Register.h"
#include "engine/render/RenderCodecs.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace nc {

// Derives the view and projection matrices from the transform and the fields, unless code has set
// its own, and builds the other conversions on them. The projection takes its aspect from the
// field or the target's size, and point and ray conversions use both matrices, so an override
// reaches them as well.
NC_COMPONENT(Camera)

void Camera::TargetSize(int& width, int& height) const {
    if (targetTexture) {
        width = targetTexture->Width();
        height = targetTexture->Height();
    } else if (Renderer* r = Context().Find<Renderer>()) {
        r->SceneTargetSize(width, height);
    } else {
        // Without a target or renderer only the ratio matters: Aspect gives 16 / 9, about 1.78.
        width = 16;
        height = 9;
    }
}

float Camera::Aspect() const {
    if (aspect > 0.0f) return aspect;
    int w = 1, h = 1;
    TargetSize(w, h);
    return h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
}

Mat4 Camera::WorldToCameraMatrix() const {
    if (view_) return *view_;
    const Transform& t = GetTransform();
    // The object looks along its own +Z, so Z is flipped: a point 5 ahead gets z = -5. Unit scale
    // keeps the object's scale out of the view.
    return Mat4::Scaling({1.0f, 1.0f, -1.0f}) * Mat4::TRS(t.Position(), t.Rotation(), Vec3::One()).Inverse();
}

Mat4 Camera::ProjectionMatrix() const {
    if (projection_) return *projection_;
    const float a = Aspect();
    if (orthographic)
        return Mat4::Orthographic(-orthographicSize * a, orthographicSize * a, -orthographicSize,
                                  orthographicSize, nearClipPlane, farClipPlane);
    return Mat4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

Vec3 Camera::Position() const {
    if (!view_) return GetTransform().Position();
    // The eye is the point the view matrix maps to the origin.
    return view_->Inverse().MultiplyPoint(Vec3::Zero());
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    const Mat4 view = WorldToCameraMatrix();
    const Vec4 eye = view * Vec4(world, 1.0f);
    const Vec4 clip = ProjectionMatrix() * eye;
    // Keeps the division finite for points level with the eye.
    const float w = std::fabs(clip.w) > 1e-8f ? clip.w : 1e-8f;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, -eye.z};
}

Ray Camera::ViewportPointToRay(Vec2 viewport) const {
    const Mat4 inverse = (ProjectionMatrix() * WorldToCameraMatrix()).Inverse();
    const float x = viewport.x * 2.0f - 1.0f, y = viewport.y * 2.0f - 1.0f;
    // Depths -1 and 1 lie on the near and far planes, so the ray starts on the near plane in both
    // projections.
    const Vec3 nearPoint = inverse.MultiplyPoint({x, y, -1.0f});
    const Vec3 farPoint = inverse.MultiplyPoint({x, y, 1.0f});
    return {nearPoint, (farPoint - nearPoint).Normalized()};
}

void Camera::Render() {
    // Headless runs have no renderer; drawing is then simply skipped.
    if (Renderer* r = Context().Find<Renderer>()) r->RenderCamera(*this);
}

}  // namespace nc
