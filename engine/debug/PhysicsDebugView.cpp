// The collision and navigation overlay.
#include "engine/debug/PhysicsDebugView.h"

#include "engine/core/Context.h"
#include "engine/nav/NavModule.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ColliderGeometry.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugLines.h"
#include "engine/render/Renderer.h"

namespace nc {
namespace {

// When the Render stage runs, Frame picks the camera to view through and has Collect turn collider
// triangles and navigation polygons into line segments in the renderer's DebugLines. It gives up
// before collecting when the view is hidden or there is no renderer, scene or screen camera.
// Collect is static and reads neither the engine nor the visible flag, so it can fill a DebugLines
// without them.
constexpr Color kSolid{0.2f, 0.9f, 0.3f, 1.0f};
constexpr Color kKinematic{1.0f, 0.6f, 0.1f, 1.0f};
constexpr Color kTrigger{0.9f, 0.2f, 0.9f, 1.0f};
constexpr Color kNavMesh{0.1f, 0.7f, 1.0f, 1.0f};
constexpr float kNavLift = 0.05f;  // above the floor it lies on, so it is not hidden in it

// A trigger that is also kinematic takes the trigger colour, since that test comes first.
Color ColourOf(const Collider& c) {
    return c.isTrigger ? kTrigger : c.kinematic ? kKinematic : kSolid;
}

// The camera that draws to the screen last.
const Camera* ScreenCamera(Scene& scene) {
    const Camera* found = nullptr;
    // Cameras that draw into a texture are passed over; at equal depth the later one in the list
    // wins because of the >=.
    for (Camera* c : scene.Active<Camera>())
        if (!c->targetTexture && (!found || c->depth >= found->depth)) found = c;
    return found;
}

}  // namespace

void PhysicsDebugView::Attach(Engine& engine) {
    // The callback keeps this view and the engine by address, so both must outlive the schedule.
    engine.Schedule(Stage::Render, [this, &engine] { Frame(engine); });
}

void PhysicsDebugView::Frame(Engine& engine) {
    const EngineContext& context = engine.Context();
    Renderer* renderer = context.Find<Renderer>();
    Scene* scene = engine.ActiveScene();
    if (!visible_ || !renderer || !scene) return;
    const Camera* camera = ScreenCamera(*scene);
    if (!camera) return;
    const NavModule* nav = context.Find<NavModule>();
    Collect(context.Find<PhysicsWorld>(), nav ? nav->Mesh() : nullptr, renderer->Lines());
    renderer->Lines().SetCamera(*camera);
}

void PhysicsDebugView::Collect(const PhysicsWorld* world, const NavMesh* mesh, DebugLines& lines) {
    if (world) {
        TriangleSoup soup;
        for (const Collider* c : world->Colliders()) {
            soup.vertices.clear();
            soup.indices.clear();
            AppendWorldTriangles(*c, soup);
            const Color colour = ColourOf(*c);
            // The i + 2 bound skips an incomplete last triangle. The edges run 0-1, 1-2 and 2-0.
            for (std::size_t i = 0; i + 2 < soup.indices.size(); i += 3)
                for (std::size_t e = 0; e < 3; ++e)
                    lines.Add(soup.vertices[soup.indices[i + e]],
                              soup.vertices[soup.indices[i + (e + 1) % 3]], colour);
        }
    }
    if (mesh)
        mesh->ForEachPolygon([&](const std::vector<Vec3>& outline) {
            for (std::size_t i = 0; i < outline.size(); ++i)
                lines.Add(outline[i] + Vec3{0, kNavLift, 0},
                          outline[(i + 1) % outline.size()] + Vec3{0, kNavLift, 0}, kNavMesh);
        });
}

}  // namespace nc
