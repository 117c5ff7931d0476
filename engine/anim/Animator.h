// The animator: plays the states of its controller on its object and the object's named children,
// blends between them on transitions, and fires the clips' events.
#pragma once

#include "engine/anim/AnimatorController.h"
#include "engine/core/Events.h"
#include "engine/core/Object.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nc {

class Animator : public Component {
    NC_COMPONENT_BODY(Animator)
public:
    NC_FIELD(std::shared_ptr<AnimatorController>, controller);
    NC_FIELD(float, speed) = 1.0f;  // playback speed: 0 freezes, 2 plays twice as fast; never below 0

    void SetBool(std::string_view name, bool value);
    void SetFloat(std::string_view name, float value);
    // A trigger stays set until a transition that tests it is taken.
    void SetTrigger(const std::string& name);
    void ResetTrigger(std::string_view name);
    bool GetBool(std::string_view name) const;
    float GetFloat(std::string_view name) const;

    const std::string& CurrentState() const;  // empty without a controller
    bool InTransition() const { return previous_.state >= 0; }

    // Takes a transition whose conditions hold, advances the playing states by dt scaled by the
    // playback speed, fires the events passed and poses the objects. The animation stage calls it.
    void Evaluate(float dt);

private:
    struct Channel {
        ClipTrack::Target target = ClipTrack::Target::Position;
        ValueKind kind = ValueKind::Float;
        WeakRef<SceneObject> object;
        WeakRef<Component> component;
        void* field = nullptr;
        std::string property;
        Vec4 rest;  // the value before anything animated it, held by states whose clip leaves it alone
    };
    struct Playing {
        int state = -1;
        double time = 0.0;  // seconds since the state was entered, loops unwrapped
    };
    struct BoundEvent {
        float time = 0.0f;
        EventList calls;
    };

    bool Bind();
    bool IsBound() const { return boundController_ && boundController_ == controller; }
    int BindChannel(const AnimationClip& clip, const ClipTrack& track, const std::string& where);
    std::vector<BoundEvent> BindEvents(const AnimationClip& clip, const std::string& where);
    int Parameter(std::string_view name, bool forWrite) const;
    bool Holds(const AnimatorCondition& c) const;
    void TryTransition();
    void Advance(Playing& playing, double step);
    void Pose(const Playing& playing, std::vector<Vec4>& out) const;
    void Write(Channel& channel, Vec4 value);

    std::shared_ptr<AnimatorController> boundController_;  // the controller the channels below are for
    std::vector<float> values_;
    std::vector<Channel> channels_;
    std::vector<std::vector<int>> trackChannels_;  // by state, by track: its channel, or -1
    std::vector<std::vector<BoundEvent>> events_;  // by state
    Playing current_, previous_;
    double blendTime_ = 0.0, blendElapsed_ = 0.0;
    std::vector<Vec4> pose_, fromPose_;
    mutable std::vector<std::string> reported_;  // unknown parameter names, each logged once
};

}  // namespace nc
