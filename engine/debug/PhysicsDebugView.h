// The collision world and the navigation mesh as lines over the image: colliders, triggers and
// the mesh's polygons. The developer overlay shows and hides it.
#pragma once

#include "engine/core/Engine.h"

namespace nc {

class DebugLines;
class NavMesh;
class PhysicsWorld;

class PhysicsDebugView : public EngineModule {
public:
    void Attach(Engine& engine) override;
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }

    // The lines of every collider in `world` and every polygon of `mesh` (either may be null).
    static void Collect(const PhysicsWorld* world, const NavMesh* mesh, DebugLines& lines);

private:
    void Frame(Engine& engine);
    bool visible_ = false;
};

}  // namespace nc
