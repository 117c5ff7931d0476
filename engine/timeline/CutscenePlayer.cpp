// The cutscene player: binds a cutscene's tracks to the scene and poses them over time.
#include "engine/timeline/CutscenePlayer.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/timeline/RigTransform.h"

#include <algorithm>

namespace nc {

// Registers both components and runs cutscenes: Play binds the tracks to scene objects and
// invocable calls, then each AdvanceTimeline moves the clock, poses the objects and makes the
// calls it passed. The bound tracks point into the asset held by playing_, so a new `cutscene` set
// during play drives nothing until the next Play. A pose depends on the current time alone, while
// calls depend on the interval just covered.
NC_COMPONENT(RigTransform)
NC_COMPONENT(CutscenePlayer, NC_OP(Play), NC_OP(Stop))

void CutscenePlayer::OnStart() {
    if (playOnStart) Play();
}

void CutscenePlayer::Play() {
    if (!cutscene) {
        Log::Error("cutscene player on '" + Owner().Path() + "': no cutscene to play");
        return;
    }
    // Playing again during a run binds afresh and restarts from 0. Calls at time 0 are not made
    // here but by the first step that moves the clock, whose interval includes its start.
    Bind();
    state_ = State::Playing;
    time_ = 0.0;
    PoseAt(0.0f);
}

void CutscenePlayer::Stop() {
    state_ = State::Stopped;
    time_ = 0.0;
}

// Bound at each play, so objects made since the last one are found; a track whose object or call
// does not resolve is reported and left out.
void CutscenePlayer::Bind() {
    playing_ = cutscene;
    tracks_.clear();
    const JsonDocument& doc = *cutscene->source;
    const std::string where = "cutscene player on '" + Owner().Path() + "'";
    const SceneLinks links(GetScene());
    const ParseContext ctx{Context().contentRoot};
    for (const CutsceneTrack& track : cutscene->tracks) {
        BoundTrack b;
        b.track = &track;
        // Calls tracks keep a null object, which also makes PoseAt skip them.
        if (track.type != CutsceneTrack::Type::Calls) {
            b.object = GetScene().Find(track.target);
            if (!b.object) {
                Log::Error(doc.Error(track.at / "target",
                                     where + ": no object '" + track.target + "' in the scene",
                                     "the path of an object in the scene"));
                continue;
            }
        }
        bool ok = true;
        for (const CutsceneTrack::Calls& c : track.calls) {
            std::string error;
            Apply<EventList> apply;
            BoundCalls calls;
            calls.time = c.time;
            // Parsing yields a function that then resolves the targets through `links`. One
            // failure in either step drops the whole track, so no call of a half-bound track is
            // made.
            if (!Codec<EventList>::Parse(doc.Root()[c.at], apply, ctx, error) ||
                !apply(calls.calls, links, error)) {
                Log::Error(doc.Place(c.at) + ": " + where + ": " + error);
                ok = false;
                break;
            }
            b.calls.push_back(std::move(calls));
        }
        if (ok) tracks_.push_back(std::move(b));
    }
}

void CutscenePlayer::PoseAt(float time) {
    for (const BoundTrack& b : tracks_) {
        SceneObject* object = b.object.Get();
        // The reference is weak: an object destroyed during play is passed over while the other
        // tracks go on.
        if (!object) continue;
        const CutsceneTrack& track = *b.track;
        if (track.type == CutsceneTrack::Type::Activation) {
            const bool on = std::any_of(track.ranges.begin(), track.ranges.end(),
                                        [&](const auto& r) { return time >= r.first && time <= r.second; });
            if (object->ActiveSelf() != on) object->SetActive(on);
            continue;
        }
        if (track.type != CutsceneTrack::Type::Transform) continue;
        const RigTransform* rig = object->GetComponent<RigTransform>();
        // Looked up at every pose, so removing or disabling the RigTransform during play frees the
        // object from the next step on.
        if (track.rig && !(rig && rig->Enabled())) continue;
        Transform& t = object->GetTransform();
        if (!track.position.keys.empty()) {
            const Vec3 p = track.position.Sample(time).Xyz();
            track.world ? t.SetPosition(p) : t.SetLocalPosition(p);
        }
        if (!track.rotation.keys.empty()) {
            const Vec4 q = track.rotation.Sample(time);
            const Quat r = Quat{q.x, q.y, q.z, q.w}.Normalized();
            track.world ? t.SetRotation(r) : t.SetLocalRotation(r);
        }
    }
}

// Calls fire once as the time passes them: those in [from, to), and on the last frame those at the end.
void CutscenePlayer::CallBetween(double from, double to, bool reachedEnd) {
    for (const BoundTrack& b : tracks_)
        for (const BoundCalls& c : b.calls)
            if (c.time >= from && (c.time < to || reachedEnd)) c.calls.Invoke();
}

void CutscenePlayer::AdvanceTimeline(float dt) {
    if (state_ != State::Playing) return;
    const double from = time_;
    const double duration = playing_->duration;
    // Held to the duration so the last pose is exact: from 11.9 with a step of 0.25 and a duration
    // of 12, the time becomes 12.
    time_ = std::min(from + static_cast<double>(dt), duration);
    const bool reachedEnd = time_ >= duration;
    PoseAt(static_cast<float>(time_));
    // Made after the pose, so the calls find the objects where this step put them.
    CallBetween(from, time_, reachedEnd);
    // Unlike Stop, this leaves the time at the duration.
    if (reachedEnd) state_ = State::Stopped;
}

}  // namespace nc
