// Plays a cutscene asset on the objects of its scene: play, stop, time and state, optionally from
// the scene's start.
#pragma once

#include "engine/anim/AnimationModule.h"
#include "engine/core/Events.h"
#include "engine/core/Object.h"
#include "engine/timeline/CutsceneAsset.h"

#include <memory>
#include <vector>

namespace nc {

class CutscenePlayer : public Component, public TimelineListener {
    NC_COMPONENT_BODY(CutscenePlayer)
public:
    NC_FIELD(std::shared_ptr<CutsceneAsset>, cutscene);
    NC_FIELD(bool, playOnStart) = false;

    enum class State { Stopped, Playing };

    void OnStart() override;
    // From the start: poses the objects at time 0 at once, then advances with the game clock.
    // At the end it poses the last moment, makes the last calls and stops by itself.
    void Play();
    // Stops where it is (objects keep their pose) and rewinds the time to 0.
    void Stop();
    State GetState() const { return state_; }
    bool IsPlaying() const { return state_ == State::Playing; }
    double Time() const { return time_; }
    double Duration() const { return cutscene ? cutscene->duration : 0.0; }

    void AdvanceTimeline(float dt) override;

private:
    struct BoundCalls {
        float time = 0.0f;
        EventList calls;
    };
    struct BoundTrack {
        const CutsceneTrack* track = nullptr;
        WeakRef<SceneObject> object;
        std::vector<BoundCalls> calls;
    };

    void Bind();
    void PoseAt(float time);
    void CallBetween(double from, double to, bool reachedEnd);

    State state_ = State::Stopped;
    double time_ = 0.0;
    std::shared_ptr<CutsceneAsset> playing_;  // the asset the tracks below point into
    std::vector<BoundTrack> tracks_;
};

}  // namespace nc
