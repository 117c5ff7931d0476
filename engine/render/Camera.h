// The camera component: projection, view, clear mode, culling mask and target.
#pragma once

#include "engine/core/Object.h"
#include "engine/geometry/CameraView.h"

#include <memory>
#include <optional>

namespace nc {

class RenderTexture;

enum class CameraClear { Skybox, Color, Depth, Nothing };

struct Ray {
    Vec3 origin;
    Vec3 direction;
};

class Camera : public Component, public CameraView {
    NC_COMPONENT_BODY(Camera)
public:
    NC_FIELD(float, fieldOfView) = 60.0f;  // vertical, degrees
    NC_FIELD(float, nearClipPlane) = 0.3f;
    NC_FIELD(float, farClipPlane) = 1000.0f;
    NC_FIELD(float, aspect) = 0.0f;  // width / height; 0 follows the target
    NC_FIELD(bool, orthographic) = false;
    NC_FIELD(float, orthographicSize) = 5.0f;  // half the view height in metres
    NC_FIELD(CameraClear, clearFlags) = CameraClear::Skybox;
    NC_FIELD(Color, backgroundColor){0.05f, 0.05f, 0.06f, 1.0f};
    NC_FIELD(int, cullingMask) = -1;               // layers drawn, one bit each
    NC_FIELD(float, depth) = 0.0f;                 // cameras draw in increasing depth
    std::shared_ptr<RenderTexture> targetTexture;  // null: the screen

    // The aspect in use: the field when set, else the target's.
    float Aspect() const;
    void ResetAspect() { aspect = 0.0f; }

    // World to camera space (right-handed, looking down -Z, as GL wants); code may set it.
    Mat4 WorldToCameraMatrix() const;
    void SetWorldToCameraMatrix(const Mat4& m) { view_ = m; }
    void ResetWorldToCameraMatrix() { view_.reset(); }
    // Camera space to clip space, depth -1..1; code may set it (an oblique near plane, say).
    Mat4 ProjectionMatrix() const;
    void SetProjectionMatrix(const Mat4& m) { projection_ = m; }
    void ResetProjectionMatrix() { projection_.reset(); }
    Vec3 Position() const;  // where the view matrix puts the eye

    // Viewport coordinates: x, y in 0..1 from the bottom left, z the distance in front of the camera.
    Vec3 WorldToViewportPoint(Vec3 world) const;
    Ray ViewportPointToRay(Vec2 viewport) const;

    // Draws this camera now into its target (or the screen), whether or not it is enabled; nothing
    // happens without a renderer (headless).
    void Render();

    // Width and height of what the camera draws into.
    void TargetSize(int& width, int& height) const;

    const Transform& ViewTransform() const override { return GetTransform(); }
    float ViewDepth() const override { return depth; }
    bool DrawsToScreen() const override { return targetTexture == nullptr; }

private:
    std::optional<Mat4> view_;
    std::optional<Mat4> projection_;
};

}  // namespace nc
