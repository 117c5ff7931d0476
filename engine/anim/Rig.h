// Rigs: a weight from 0 to 1 that blends the constraints below it over the animated pose, and the
// base of those constraints.
#pragma once

#include "engine/core/Object.h"

namespace nc {

class Rig : public Component {
    NC_COMPONENT_BODY(Rig)
public:
    NC_FIELD(float, weight) = 1.0f;
};

// The rotation a constraint writes over a node's animated one. Each frame it starts again from the
// animated rotation: the one the animator (or game code) left there, or, when nothing touched the
// node since the constraint's own write, the one it started from last time.
class DrivenRotation {
public:
    Quat Source(const Transform& node);
    void Write(Transform& node, Quat rotation);

private:
    Quat source_;
    Quat written_;
    bool hasWritten_ = false;
};

// A constraint applies at its weight times its rig's (the nearest Rig on its object or above it;
// without one, at its own weight), after the animators each frame.
class RigConstraint : public Component {
    NC_COMPONENT_BODY(RigConstraint)
public:
    NC_FIELD(float, weight) = 1.0f;

    void OnEnable() override;
    // The animation stage calls it once a frame.
    void Apply();

protected:
    virtual void Solve(float weight) = 0;

private:
    void FindRig();

    WeakRef<Rig> rig_;
    bool rigFound_ = false;
};

}  // namespace nc
