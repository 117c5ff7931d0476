// The planar mirror: a reflected camera per viewing camera, clipped at the mirror plane.
#include "game/rendering/MirrorReflection.h"

#include "engine/core/Context.h"
#include "engine/core/Register.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

#include <cmath>
#include <string>

namespace nc {

// Draws the scene as seen in a flat mirror, whose plane passes through this object with its up
// axis as normal. For a viewing camera, OnBeforeRender fetches or creates a hidden partner camera,
// copies the viewer's settings, mirrors its view, clips at the plane and renders into a texture.
// SetMaterials then hands over that texture with a matrix for projecting it onto the surface. One
// texture serves all viewers, so it is redrawn on each pass, while the partner cameras are kept by
// viewer id until OnDisable.
bool MirrorReflection::s_InsideRendering = false;

NC_COMPONENT(MirrorReflection)
NC_STATIC(MirrorReflection, s_InsideRendering)

namespace {

float Dot4(Vec4 a, Vec4 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

Vec4 Row(const Mat4& m, int row) {
    return {m(row, 0), m(row, 1), m(row, 2), m(row, 3)};
}

// The renderer the mirror shows on; null while it is off or has no material to hand the reflection to.
MeshRenderer* DrawnRenderer(const SceneObject& owner) {
    MeshRenderer* renderer = owner.GetComponent<MeshRenderer>();
    if (!renderer || !renderer->IsActiveAndEnabled()) return nullptr;
    const auto& materials = renderer->SharedMaterials();
    if (materials.empty() || !materials.front()) return nullptr;
    return renderer;
}

void SetInvertCulling(EngineContext& context, bool invert) {
    if (Renderer* r = context.Find<Renderer>()) r->SetInvertCulling(invert);
}

}  // namespace

void MirrorReflection::OnBeforeRender(Camera& currentCamera) {
    // The flag is static, so it covers all mirrors: should the Render call below lead back here,
    // the nested call returns at once and two facing mirrors cannot recurse.
    if (!IsActiveAndEnabled() || !DrawnRenderer(Owner()) || s_InsideRendering) return;
    s_InsideRendering = true;

    Camera* reflectionCamera = nullptr;
    CreateMirrorObjects(currentCamera, reflectionCamera);

    const Vec3 pos = GetTransform().Position();
    const Vec3 normal = GetTransform().Up();

    QualitySettings* quality = Context().Find<QualitySettings>();
    const int oldPixelLightCount = quality ? quality->PixelLightCount() : 0;
    // The light count, the inverted culling and s_InsideRendering are all undone further down. A
    // return added in between would leave them changed for whatever is drawn next.
    if (m_DisablePixelLights && quality) quality->SetPixelLightCount(0);

    UpdateCameraModes(currentCamera, reflectionCamera);

    // The plane is Dot(normal, p) + d = 0, moved along the normal by the offset. A mirror at
    // height 2 facing up with an offset of 0.1 gives d = -2.1, a plane at height 2.1.
    const float d = -Dot(normal, pos) - m_ClipPlaneOffset;
    const Vec4 reflectionPlane(normal, d);
    Mat4 reflection;
    CalculateReflectionMatrix(reflection, reflectionPlane);
    Transform& cameraTransform = currentCamera.GetTransform();
    const Vec3 oldPos = cameraTransform.Position();
    const Vec3 newPos = reflection.MultiplyPoint(oldPos);
    // The reflection applies to world points first and the viewer's own matrix after it, so the
    // partner sees a mirrored world from the viewer's place.
    reflectionCamera->SetWorldToCameraMatrix(currentCamera.WorldToCameraMatrix() * reflection);

    // Must follow SetWorldToCameraMatrix, since CameraSpacePlane reads the matrix from the partner
    // camera.
    const Vec4 clipPlane = CameraSpacePlane(*reflectionCamera, pos, normal, 1.0f);
    Mat4 projection = currentCamera.ProjectionMatrix();
    CalculateObliqueMatrix(projection, clipPlane);
    reflectionCamera->SetProjectionMatrix(projection);

    // Clears bit 4 of the mask, so that layer is not reflected whatever m_ReflectLayers holds.
    reflectionCamera->cullingMask = m_ReflectLayers & ~16;
    reflectionCamera->targetTexture = m_ReflectionTexture;
    // A reflection reverses the winding of triangles; without this, front faces would be culled
    // and back faces shown.
    SetInvertCulling(Context(), true);
    Transform& reflected = reflectionCamera->GetTransform();
    reflected.SetPosition(newPos);
    const Vec3 euler = cameraTransform.EulerAngles();
    reflected.SetEulerAngles({0.0f, euler.y, euler.z});
    reflectionCamera->Render();
    reflected.SetPosition(oldPos);
    SetInvertCulling(Context(), false);

    SetMaterials(currentCamera);

    if (m_DisablePixelLights && quality) quality->SetPixelLightCount(oldPixelLightCount);
    s_InsideRendering = false;
}

void MirrorReflection::SetMaterials(const Camera& currentCamera) {
    const Transform& t = GetTransform();
    const Vec3 s = t.LossyScale();
    // Multiplying by the reciprocals takes the scale out again: a scale of 2 on x meets a factor
    // of 0.5. Each axis therefore needs a non-zero scale.
    const Mat4 unscaledLocalToWorld = t.LocalToWorld() * Mat4::Scaling({1.0f / s.x, 1.0f / s.y, 1.0f / s.z});
    // Maps -1..1 to 0..1 on each axis: -1 * 0.5 + 0.5 = 0 and 1 * 0.5 + 0.5 = 1. It acts before
    // the perspective divide, where the added half is weighted by w and so comes out right
    // afterwards.
    const Mat4 toTexture = Mat4::TRS({0.5f, 0.5f, 0.5f}, Quat(), {0.5f, 0.5f, 0.5f});
    const Mat4 projMatrix = toTexture * currentCamera.ProjectionMatrix() *
                            currentCamera.WorldToCameraMatrix() * unscaledLocalToWorld;
    // The renderer is used unchecked because OnBeforeRender has already passed DrawnRenderer; call
    // this only after that test.
    for (const auto& material : GetComponent<MeshRenderer>()->SharedMaterials()) {
        if (!material) continue;
        if (material->HasProperty("_ReflectionTex"))
            material->SetTexture("_ReflectionTex", m_ReflectionTexture);
        material->SetMatrix("_ProjMatrix", projMatrix);
    }
}

void MirrorReflection::OnDisable() {
    if (m_ReflectionTexture) {
        m_ReflectionTexture->Release();
        // The materials would otherwise keep the released texture alive and sample it made anew.
        if (MeshRenderer* renderer = GetComponent<MeshRenderer>())
            for (const auto& material : renderer->SharedMaterials())
                if (material && material->GetTexture("_ReflectionTex") == m_ReflectionTexture)
                    material->SetTexture("_ReflectionTex", nullptr);
        // Comes after the loop, which compares against this pointer to leave alone a texture set
        // by something else. The null pointer also makes CreateMirrorObjects build a new texture
        // if the mirror is used again.
        m_ReflectionTexture.reset();
    }
    for (auto& [id, camera] : m_ReflectionCameras) {
        if (Camera* c = camera.Get()) {
            c->targetTexture.reset();  // its object goes at the end of the phase; the texture goes now
            GetScene().Destroy(&c->Owner());
        }
    }
    m_ReflectionCameras.clear();
}

void MirrorReflection::CreateMirrorObjects(Camera& currentCamera, Camera*& reflectionCamera) {
    // A changed m_TextureSize takes effect here, at the next render, by replacing the texture.
    if (!m_ReflectionTexture || m_OldReflectionTextureSize != m_TextureSize) {
        if (m_ReflectionTexture) m_ReflectionTexture->Release();
        m_ReflectionTexture = std::make_shared<RenderTexture>(m_TextureSize, m_TextureSize, 16);
        m_ReflectionTexture->name = "__MirrorReflection" + std::to_string(Id());
        m_ReflectionTexture->isPowerOfTwo = true;
        m_OldReflectionTextureSize = m_TextureSize;
    }

    // Indexing adds an empty entry for a viewer not met before. That case and a partner camera
    // that has since been destroyed both give null from Get, and both lead to a new camera below.
    WeakRef<Camera>& entry = m_ReflectionCameras[currentCamera.Id()];
    reflectionCamera = entry.Get();
    if (reflectionCamera) return;
    SceneObject* go = GetScene().CreateObject("Mirror Refl Camera id" + std::to_string(Id()) + " for " +
                                              std::to_string(currentCamera.Id()));
    go->SetHiddenFromHierarchy(true);
    reflectionCamera = go->AddComponent<Camera>();
    reflectionCamera->SetEnabled(false);
    // UpdateCameraModes uses the partner's Skybox without a null check, so it has to be added
    // here.
    go->AddComponent<Skybox>();
    go->GetTransform().SetPosition(GetTransform().Position());
    go->GetTransform().SetRotation(GetTransform().Rotation());
    entry = reflectionCamera;
}

// Looks up without creating: the result is null for a viewer that has no partner yet, or whose
// partner is gone.
Camera* MirrorReflection::ReflectionCameraFor(const Camera& camera) const {
    auto it = m_ReflectionCameras.find(camera.Id());
    return it == m_ReflectionCameras.end() ? nullptr : it->second.Get();
}

void MirrorReflection::UpdateCameraModes(const Camera& src, Camera* dest) {
    if (!dest) return;
    dest->clearFlags = src.clearFlags;
    dest->backgroundColor = src.backgroundColor;
    if (src.clearFlags == CameraClear::Skybox) {
        const Skybox* sky = src.GetComponent<Skybox>();
        Skybox* mysky = dest->GetComponent<Skybox>();
        if (!sky || !sky->material) {
            mysky->SetEnabled(false);
        } else {
            mysky->SetEnabled(true);
            mysky->material = sky->material;
        }
    }
    dest->farClipPlane = src.farClipPlane;
    dest->nearClipPlane = src.nearClipPlane;
    dest->orthographic = src.orthographic;
    dest->fieldOfView = src.fieldOfView;
    // The aspect in use, not the field: the reflection's square target must not set it.
    dest->aspect = src.Aspect();
    dest->orthographicSize = src.orthographicSize;
}

// Builds the matrix for p - 2 * (Dot(n, p) + w) * n, which is a true reflection only if the
// plane's normal has unit length. With normal (0, 1, 0) and w = -2.1, row 1 becomes (0, -1, 0,
// 4.2), so a camera at height 5 goes to -0.8.
void MirrorReflection::CalculateReflectionMatrix(Mat4& reflectionMat, Vec4 plane) {
    const float x = plane.x, y = plane.y, z = plane.z, w = plane.w;
    reflectionMat(0, 0) = 1.0f - 2.0f * x * x;
    reflectionMat(0, 1) = -2.0f * x * y;
    reflectionMat(0, 2) = -2.0f * x * z;
    reflectionMat(0, 3) = -2.0f * w * x;
    reflectionMat(1, 0) = -2.0f * y * x;
    reflectionMat(1, 1) = 1.0f - 2.0f * y * y;
    reflectionMat(1, 2) = -2.0f * y * z;
    reflectionMat(1, 3) = -2.0f * w * y;
    reflectionMat(2, 0) = -2.0f * z * x;
    reflectionMat(2, 1) = -2.0f * z * y;
    reflectionMat(2, 2) = 1.0f - 2.0f * z * z;
    reflectionMat(2, 3) = -2.0f * w * z;
    reflectionMat(3, 0) = 0.0f;
    reflectionMat(3, 1) = 0.0f;
    reflectionMat(3, 2) = 0.0f;
    reflectionMat(3, 3) = 1.0f;
}

// The offset point lies on the same plane that OnBeforeRender reflects about, so clipping and
// mirroring agree. The returned w makes the plane equation zero at that point, and a sideSign of
// -1 would turn the plane round.
Vec4 MirrorReflection::CameraSpacePlane(const Camera& cam, Vec3 pos, Vec3 normal, float sideSign) const {
    const Vec3 offsetPos = pos + normal * m_ClipPlaneOffset;
    const Mat4 m = cam.WorldToCameraMatrix();
    const Vec3 cpos = m.MultiplyPoint(offsetPos);
    const Vec3 direction = m.MultiplyVector(normal);
    const float length = direction.Length();
    const Vec3 cnormal = (length > 0.00001f ? direction * (1.0f / length) : Vec3::Zero()) * sideSign;
    return {cnormal.x, cnormal.y, cnormal.z, -Dot(cpos, cnormal)};
}

// Replaces the near plane with clipPlane, so that things behind the mirror do not show up in it.
// Only the depth row changes; x, y and w keep the viewer's values, which is why the picture still
// lines up with the matrix from SetMaterials.
void MirrorReflection::CalculateObliqueMatrix(Mat4& projection, Vec4 clipPlane) {
    const Vec4 q = projection.Inverse() * Vec4(sgn(clipPlane.x), sgn(clipPlane.y), 1.0f, 1.0f);
    // q is the point that the projection sends to z = w = 1, on the far plane. Scaling makes
    // Dot4(c, q) equal 2, and the new depth row then gives 2 - 1 = 1 there, so q stays on the far
    // plane.
    const Vec4 c = clipPlane * (2.0f / Dot4(clipPlane, q));
    const Vec4 row3 = Row(projection, 3);
    // With depth running from -w to w, the near plane is row 2 plus row 3. Storing c - row3 makes
    // that sum c, so points on the mirror plane land at z = -w.
    projection(2, 0) = c.x - row3.x;
    projection(2, 1) = c.y - row3.y;
    projection(2, 2) = c.z - row3.z;
    projection(2, 3) = c.w - row3.w;
}

float MirrorReflection::sgn(float a) {
    if (a > 0.0f) return 1.0f;
    if (a < 0.0f) return -1.0f;
    return 0.0f;
}

}  // namespace nc
