// The animation stage of the frame: cutscenes, then animators, then rig constraints, then follow
// cameras, so that each sees the pose the one before it left.
#pragma once

#include "engine/anim/FollowCamera.h"
#include "engine/core/Engine.h"

namespace nc {

// Timelines (cutscene players) pose their objects first in the animation stage.
class TimelineListener {
public:
    virtual ~TimelineListener() = default;
    virtual void AdvanceTimeline(float dt) = 0;
};

class AnimationModule : public EngineModule {
public:
    void Attach(Engine& engine) override;
    // One animation stage on a scene (the stage's work; tests and benchmarks call it too).
    static void Run(Scene& scene, float dt);

private:
    CameraShake shake_;
};

}  // namespace nc
