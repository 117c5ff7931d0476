// A flat mirror: each camera about to draw it first renders the scene reflected in its plane.
#pragma once

#include "engine/core/Object.h"
#include "engine/render/BeforeRender.h"

#include <cstdint>
#include <map>
#include <memory>

namespace nc {

class Camera;
class RenderTexture;

// The mirror plane passes through the object's position with the object's local up as its normal;
// the reflecting side is the one the normal points to. One hidden reflection camera per camera that
// draws the mirror, one render texture shared by all of them.
class MirrorReflection : public Component, public BeforeRenderListener {
    NC_COMPONENT_BODY(MirrorReflection)
public:
    NC_FIELD(bool, m_DisablePixelLights) = true;  // reflect with the pixel-light count at 0
    NC_FIELD(int, m_TextureSize) = 256;           // width and height of the reflection in pixels
    NC_FIELD(float, m_ClipPlaneOffset) = 0.07f;   // metres the plane moves along its normal
    NC_FIELD(int, m_ReflectLayers) = -1;          // layers the reflection shows (never layer 4)

    // True while any mirror renders its reflection, so that no mirror renders inside one.
    static bool s_InsideRendering;

    void OnBeforeRender(Camera& currentCamera) override;
    // Releases the texture and every reflection camera; the next reflection makes them again.
    void OnDisable() override;

    // Makes sure the texture and currentCamera's reflection camera exist.
    void CreateMirrorObjects(Camera& currentCamera, Camera*& reflectionCamera);
    static void UpdateCameraModes(const Camera& src, Camera* dest);
    // The reflection in the plane (x, y, z, w) with a unit normal, for column vectors.
    static void CalculateReflectionMatrix(Mat4& reflectionMat, Vec4 plane);
    // The mirror plane, moved by m_ClipPlaneOffset, in cam's space.
    Vec4 CameraSpacePlane(const Camera& cam, Vec3 pos, Vec3 normal, float sideSign) const;
    // Moves the projection's near plane onto clipPlane (camera space, visible side positive).
    static void CalculateObliqueMatrix(Mat4& projection, Vec4 clipPlane);
    static float sgn(float a);

    const std::shared_ptr<RenderTexture>& ReflectionTexture() const { return m_ReflectionTexture; }
    // The reflection camera made for a camera, or null.
    Camera* ReflectionCameraFor(const Camera& camera) const;
    std::size_t ReflectionCameraCount() const { return m_ReflectionCameras.size(); }

private:
    void SetMaterials(const Camera& currentCamera);

    // Keyed by the rendering camera's id, which is never reused, unlike its address.
    std::map<std::uint64_t, WeakRef<Camera>> m_ReflectionCameras;
    std::shared_ptr<RenderTexture> m_ReflectionTexture;
    int m_OldReflectionTextureSize = 0;
};

}  // namespace nc
