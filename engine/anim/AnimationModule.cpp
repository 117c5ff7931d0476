// The animation stage.
#include "engine/anim/AnimationModule.h"

#include "engine/anim/Animator.h"
#include "engine/anim/FollowCamera.h"
#include "engine/anim/Rig.h"

namespace nc {

// Runs the animation passes on the active scene, or nothing when there is none. Each pass finishes
// for the whole scene before the next starts, so a constraint can read any animator's result. The
// context holds only a pointer to shake_.
void AnimationModule::Attach(Engine& engine) {
    engine.Context().Provide<CameraShake>(&shake_);
    engine.Schedule(Stage::Animation, [&engine] {
        if (Scene* scene = engine.ActiveScene()) Run(*scene, engine.Context().time.deltaTime);
    });
}

void AnimationModule::Run(Scene& scene, float dt) {
    for (TimelineListener* timeline : scene.Active<TimelineListener>()) timeline->AdvanceTimeline(dt);
    for (Animator* animator : scene.Active<Animator>()) animator->Evaluate(dt);
    for (RigConstraint* constraint : scene.Active<RigConstraint>()) constraint->Apply();
    for (FollowCamera* camera : scene.Active<FollowCamera>()) camera->Evaluate(dt);
}

}  // namespace nc
