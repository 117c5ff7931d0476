// The creature's head aim: fades in while the player is anywhere in front of the creature and out
// behind it, and takes another shape while the creature holds the caught player up.
#pragma once

#include "engine/anim/AimConstraint.h"
#include "engine/anim/Rig.h"
#include "engine/core/Object.h"

namespace nc {

class NpcAI;

class HeadLookManager : public Component {
    NC_COMPONENT_BODY(HeadLookManager)
public:
    NC_FIELD(Rig*, headLookRig) = nullptr;
    NC_FIELD(float, blendSpeed) = 3.0f;
    NC_FIELD(SceneObject*, player) = nullptr;
    NC_FIELD(bool, isInFront) = false;
    NC_FIELD(NpcAI*, ai) = nullptr;
    NC_FIELD(AimConstraint*, head) = nullptr;
    NC_FIELD(bool, isOne) = false;

    static constexpr Vec3 kCatchOffset{0.0f, 31.6f, 0.0f};
    static constexpr float kCatchMinLimit = -60.0f;
    static constexpr float kCatchMaxLimit = -53.0f;
    static constexpr Vec3 kLiftedOffset{-23.4f, 78.4f, 0.0f};

    void OnStart() override;
    void Tick() override;
    void SetupHead() { head->offset = kLiftedOffset; }

private:
    void FiedlOfView();
};

}  // namespace nc
