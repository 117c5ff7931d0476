// Animation costs: the creature's animator and rigs for one frame, and a follow camera's noise.
#include "engine/anim/AimConstraint.h"
#include "engine/anim/AnimationModule.h"
#include "engine/anim/Animator.h"
#include "engine/anim/FollowCamera.h"
#include "engine/anim/TwoBoneIK.h"
#include "engine/core/AssetCache.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"

#include <benchmark/benchmark.h>

namespace nc {
namespace {

// The creature walking toward a sprint blend, its head aiming at the player and its arm reaching.
void BM_Anim_CreatureFrame(benchmark::State& state) {
    Engine engine(NC_CONTENT_DIR);
    SceneData data;
    std::string error;
    if (!ParseSceneText(
            NC_CONTENT_DIR, "bench.json",
            R"({"name": "bench", "objects": [{"prefab": "prefabs/creature.json", "name": "Creature"},
                            {"name": "Player", "position": [0.5, 1.6, 2.0]}]})",
            data, error)) {
        // Leaves before the timing loop, so a scene that does not parse shows as an error and not
        // as a figure.
        state.SkipWithError(error.c_str());
        return;
    }
    auto scene = InstantiateScene(engine.Context(), data, error);
    scene->EndLoad();
    // Taken before the pointer is moved into the engine; the scene itself stays where it is, so
    // the reference remains good.
    Scene& s = *scene;
    engine.SetScene(std::move(scene));
    SceneObject* creature = s.Find("Creature");
    SceneObject* player = s.Find("Player");
    SceneObject* rig = s.CreateObject("Rig", creature);
    rig->AddComponent<Rig>()->weight = 0.8f;
    auto* head = rig->AddComponent<AimConstraint>();
    // These paths spell out the bone hierarchy of the creature prefab, so renaming a bone there
    // means changing them here.
    head->constrainedObject = s.Find("Creature/Hips/Spine/Chest/Neck/Head");
    head->aimTarget = player;
    head->minLimit = -60.0f;
    head->maxLimit = 60.0f;
    // Root, mid and tip are shoulder, elbow and hand, each the parent of the next. The arm shares
    // its target with the head.
    auto* arm = rig->AddComponent<TwoBoneIK>();
    arm->root = s.Find("Creature/Hips/Spine/Chest/ShoulderR");
    arm->mid = s.Find("Creature/Hips/Spine/Chest/ShoulderR/ElbowR");
    arm->tip = s.Find("Creature/Hips/Spine/Chest/ShoulderR/ElbowR/HandR");
    arm->target = player;
    auto* animator = creature->GetComponent<Animator>();
    animator->SetBool("IsWalk", true);
    float t = 0.0f;
    for (auto _ : state) {
        // Swap between walk and sprint now and then, so blends are part of the figure.
        t += 1.0f / 60.0f;
        // The period is four seconds of t: about 120 iterations at speed 1, then about 120 at
        // speed 2. A run of fewer than 120 iterations sees only the first half.
        animator->speed = std::fmod(t, 4.0f) < 2.0f ? 1.0f : 2.0f;
        // Called directly and not through engine.Frame, so the other modules' work stays out of
        // the figure.
        AnimationModule::Run(s, 1.0f / 60.0f);
    }
    // One item is one creature frame, so items per second reads as creature frames per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Anim_CreatureFrame);

void BM_Anim_FollowCameraNoise(benchmark::State& state) {
    Engine engine(NC_CONTENT_DIR);
    // Kept local and never given to the engine. Declared after the engine, it is destroyed first,
    // while the context it was built on still exists.
    auto scene = std::make_unique<Scene>(engine.Context(), "bench", 0);
    SceneObject* root = scene->CreateObject("CameraRoot");
    auto* camera = scene->CreateObject("Camera")->AddComponent<FollowCamera>();
    std::string error;
    camera->follow = root;
    // Loaded before the loop, so reading the profile is not timed.
    camera->noiseProfile = AssetCache::Load<NoiseProfile>(NC_CONTENT_DIR, "noise/sprint.json", error);
    // Evaluates the camera alone, without the animation module; CameraRoot is not moved between
    // calls.
    for (auto _ : state) camera->Evaluate(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Anim_FollowCameraNoise);

}  // namespace
}  // namespace nc
