// Animator state machine, channel binding and event firing.
#include "engine/anim/Animator.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>

namespace nc {

// Plays a controller's states by turning clip tracks into channels, one value on one object each,
// and writing those channels on each Evaluate. Bind does the lookups first and fills the channels,
// the events and the parameter values, so that what follows works by index. Evaluate then takes a
// transition, moves the clocks and fires events in Advance, samples the curves in Pose and sends
// the result out through Write. State indices and parameter slots belong to one controller, so a
// new controller means binding again.
NC_COMPONENT(Animator, NC_OP(SetTrigger))

namespace {

// Links in clip events resolve from the animated object: "#~" is the object, "#~/Head" its child;
// other paths name objects of the scene.
class ObjectLinks : public LinkResolver {
public:
    explicit ObjectLinks(SceneObject& root) : root_(root) {}
    SceneObject* FindObject(std::string_view path) const override {
        if (path == "~") return &root_;
        if (path.starts_with("~/")) {
            Transform* t = root_.GetTransform().Find(path.substr(2));
            return t ? &t->Owner() : nullptr;
        }
        return root_.GetScene().Find(path);
    }

private:
    SceneObject& root_;
};

template <class T>
T& At(void* field) {
    return *static_cast<T*>(field);
}

// Packs a field into a Vec4 with zeros in the places its kind does not use: a bool that is true
// becomes {1, 0, 0, 0}. WriteField unpacks the same layout.
Vec4 ReadField(ValueKind kind, void* field) {
    switch (kind) {
        case ValueKind::Float:
            return {At<float>(field), 0, 0, 0};
        case ValueKind::Bool:
            return {At<bool>(field) ? 1.0f : 0.0f, 0, 0, 0};
        case ValueKind::Vec2:
            return {At<Vec2>(field).x, At<Vec2>(field).y, 0, 0};
        case ValueKind::Vec3:
            return {At<Vec3>(field), 0};
        case ValueKind::Vec4:
            return At<Vec4>(field);
        case ValueKind::Color: {
            const Color c = At<Color>(field);
            return {c.r, c.g, c.b, c.a};
        }
        case ValueKind::Rotation:
            break;
    }
    return {};
}

void WriteField(ValueKind kind, void* field, Vec4 v) {
    switch (kind) {
        case ValueKind::Float:
            At<float>(field) = v.x;
            break;
        case ValueKind::Bool:
            At<bool>(field) = v.x >= 0.5f;
            break;
        case ValueKind::Vec2:
            At<Vec2>(field) = {v.x, v.y};
            break;
        case ValueKind::Vec3:
            At<Vec3>(field) = v.Xyz();
            break;
        case ValueKind::Vec4:
            At<Vec4>(field) = v;
            break;
        case ValueKind::Color:
            At<Color>(field) = {v.x, v.y, v.z, v.w};
            break;
        case ValueKind::Rotation:
            break;
    }
}

Vec4 FromQuat(Quat q) {
    return {q.x, q.y, q.z, q.w};
}

}  // namespace

// Bound on first use, and again when code gives the animator another controller.
bool Animator::Bind() {
    if (IsBound()) return true;
    if (!controller) return false;
    boundController_ = controller;
    values_.clear();
    channels_.clear();
    trackChannels_.clear();
    events_.clear();
    // A running blend is dropped, since its state index counts into the former controller.
    previous_ = {};
    const AnimatorController& c = *controller;
    for (const AnimatorParameter& p : c.parameters) values_.push_back(p.defaultValue);
    for (const AnimatorState& state : c.states) {
        std::vector<int> channels;
        std::vector<BoundEvent> events;
        if (state.clip) {
            const std::string where = "animator on '" + Owner().Path() + "': state " + state.name + ": ";
            // One entry per track, in track order, with -1 for a track that failed to bind. Pose
            // depends on this to pair track k with channels[k].
            for (const ClipTrack& track : state.clip->tracks)
                channels.push_back(BindChannel(*state.clip, track, where));
            events = BindEvents(*state.clip, where);
        }
        // A state without a clip still gets its empty lists, which keeps both vectors in step with
        // the controller's state indices.
        trackChannels_.push_back(std::move(channels));
        events_.push_back(std::move(events));
    }
    pose_.resize(channels_.size());
    fromPose_.resize(channels_.size());
    current_ = {c.defaultState, 0.0};
    return true;
}

// Finds what a track drives and returns its channel index. A missing child, component or material
// property is logged with the track's place in the clip, and the -1 makes Pose skip this track
// while the others still play.
int Animator::BindChannel(const AnimationClip& clip, const ClipTrack& track, const std::string& where) {
    auto fail = [&](const std::string& what, const std::string& expected) {
        Log::Error(clip.source->Error(track.at, where + "clip " + clip.Path() + ": " + what, expected));
        return -1;
    };
    SceneObject* object = &Owner();
    if (!track.path.empty()) {
        Transform* t = Owner().GetTransform().Find(track.path);
        if (!t) return fail("no child '" + track.path + "'", "the path of a child of the animated object");
        object = &t->Owner();
    }
    Channel ch;
    ch.target = track.target;
    ch.kind = track.curve.kind;
    ch.object = object;
    Component* component = track.component ? object->GetComponent(*track.component) : nullptr;
    if (track.component && !component)
        return fail("'" + object->Path() + "' has no " + track.component->name,
                    "a " + track.component->name + " on the animated object");
    ch.component = component;
    const Transform& t = object->GetTransform();
    switch (track.target) {
        case ClipTrack::Target::Position:
            ch.rest = {t.LocalPosition(), 0.0f};
            break;
        case ClipTrack::Target::Rotation:
            ch.rest = FromQuat(t.LocalRotation());
            break;
        case ClipTrack::Target::Scale:
            ch.rest = {t.LocalScale(), 0.0f};
            break;
        case ClipTrack::Target::Active:
            ch.rest = {object->ActiveSelf() ? 1.0f : 0.0f, 0, 0, 0};
            break;
        case ClipTrack::Target::Field:
            // A raw address inside the component, so Write uses it only while the weak reference
            // to the component still gives one.
            ch.field = track.field->address(*component);
            ch.rest = ReadField(ch.kind, ch.field);
            break;
        case ClipTrack::Target::Material: {
            auto* renderer = dynamic_cast<MeshRenderer*>(component);
            if (!renderer)
                return fail("a material track on a " + component->GetType().name, "a MeshRenderer");
            const Material& m = renderer->GetMaterial(0);
            const ShaderProperty* p = m.Shader().Find(track.property);
            const bool fits = p && (ch.kind == ValueKind::Float
                                        ? p->type == PropertyType::Float
                                        : p->type == PropertyType::Color || p->type == PropertyType::Vector);
            if (!fits)
                return fail("shader '" + m.Shader().name + "' has no " +
                                (ch.kind == ValueKind::Float ? "float" : "colour or vector") + " property '" +
                                track.property + "'",
                            "a property of the renderer's shader");
            ch.property = track.property;
            ch.rest = ch.kind == ValueKind::Float ? Vec4{m.GetFloat(ch.property), 0, 0, 0}
                                                  : m.GetVector(ch.property);
            // Colours are read with GetColor because Write puts them back with SetColor; this
            // replaces the vector read above.
            if (p->type == PropertyType::Color) {
                const Color c = m.GetColor(ch.property);
                ch.rest = {c.r, c.g, c.b, c.a};
            }
            break;
        }
    }
    // Tracks of several states on the same value share one channel, so that blends meet.
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        // The first track to reach a value sets the channel's kind and rest. If two states both
        // move "Hips", the second one's track finds the first one's channel here.
        const Channel& o = channels_[i];
        if (o.target == ch.target && o.object.Get() == object && o.component.Get() == component &&
            o.field == ch.field && o.property == ch.property)
            return static_cast<int>(i);
    }
    channels_.push_back(std::move(ch));
    return static_cast<int>(channels_.size() - 1);
}

// Turns clip events into calls that are ready to fire. The argument is first bound to each
// component's operation, then apply gets the links and fills call.invoke. If either step fails,
// that component is logged and left out. An event that no component answers stays in the list with
// no calls.
std::vector<Animator::BoundEvent> Animator::BindEvents(const AnimationClip& clip, const std::string& where) {
    std::vector<BoundEvent> bound;
    const ObjectLinks links(Owner());
    const ParseContext ctx{Context().contentRoot};
    for (const ClipEvent& e : clip.events) {
        BoundEvent b;
        // In a looping clip an event at the end moves to the start of the pass: with a length of
        // 2, a time of 2 becomes 0 and 2.5 becomes 0.5.
        b.time = clip.loop ? std::fmod(e.time, clip.length) : e.time;
        // Every component of the object that has the operation hears the event.
        for (const auto& c : Owner().Components()) {
            const OpInfo* op = c->GetType().FindOp(e.op);
            if (!op) continue;
            std::string error;
            Apply<Invoker> apply;
            EventCall call;
            if (!op->bind(e.arg, apply, ctx, error) || !apply(call.invoke, links, error)) {
                Log::Error(clip.source->Place(e.at) + ": " + where + "clip " + clip.Path() + ": " +
                           c->GetType().name + "." + e.op + ": " + error);
                continue;
            }
            call.target = c.get();
            call.typeName = c->GetType().name;
            call.opName = e.op;
            call.arg = e.arg.dump();
            b.calls.Add(std::move(call));
        }
        bound.push_back(std::move(b));
    }
    return bound;
}

// Looks in the controller as now set, bound or not. An unknown name is logged once, so a call made
// every frame does not fill the log.
int Animator::Parameter(std::string_view name, bool forWrite) const {
    if (!controller) return -1;
    const int index = controller->FindParameter(name);
    if (index < 0 && std::find(reported_.begin(), reported_.end(), name) == reported_.end()) {
        reported_.emplace_back(name);
        Log::Error("animator on '" + Owner().Path() + "': controller " + controller->Path() +
                   " has no parameter '" + std::string(name) + "'" + (forWrite ? " to set" : " to read"));
    }
    return index;
}

void Animator::SetBool(std::string_view name, bool value) {
    SetFloat(name, value ? 1.0f : 0.0f);
}

void Animator::SetFloat(std::string_view name, float value) {
    const int i = Parameter(name, true);
    // Bind fills values_ with the defaults before the write, so a value set ahead of the first
    // Evaluate is kept.
    if (i >= 0 && Bind()) values_[static_cast<std::size_t>(i)] = value;
}

void Animator::SetTrigger(const std::string& name) {
    SetFloat(name, 1.0f);
}

void Animator::ResetTrigger(std::string_view name) {
    SetFloat(name, 0.0f);
}

bool Animator::GetBool(std::string_view name) const {
    return GetFloat(name) >= 0.5f;
}

float Animator::GetFloat(std::string_view name) const {
    const int i = Parameter(name, false);
    if (i < 0) return 0.0f;
    // A const call cannot bind, so before binding, or after a change of controller, the answer is
    // the default that Bind would load.
    return IsBound() ? values_[static_cast<std::size_t>(i)]
                     : controller->parameters[static_cast<std::size_t>(i)].defaultValue;
}

const std::string& Animator::CurrentState() const {
    static const std::string none;
    return IsBound() && current_.state >= 0
               ? controller->states[static_cast<std::size_t>(current_.state)].name
               : none;
}

// The playback speed comes from the speed field, as it has no slot in values_. Greater and Less
// are strict: at exactly 2, neither "greater 2" nor "less 2" holds.
bool Animator::Holds(const AnimatorCondition& c) const {
    const float v = c.parameter == AnimatorCondition::kPlaybackSpeed
                        ? speed
                        : values_[static_cast<std::size_t>(c.parameter)];
    switch (c.test) {
        case AnimatorCondition::Test::IsTrue:
            return v >= 0.5f;
        case AnimatorCondition::Test::IsFalse:
            return v < 0.5f;
        case AnimatorCondition::Test::Greater:
            return v > c.value;
        case AnimatorCondition::Test::Less:
            return v < c.value;
    }
    return false;
}

// Takes the first transition in the controller's order that fits, so order is priority. An empty
// condition list counts as fulfilled.
void Animator::TryTransition() {
    for (const AnimatorTransition& t : controller->transitions) {
        const bool from =
            t.from == current_.state || (t.from == AnimatorTransition::kAnyState && t.to != current_.state);
        if (!from ||
            !std::all_of(t.conditions.begin(), t.conditions.end(), [&](const auto& c) { return Holds(c); }))
            continue;
        // Uses up the triggers of the chosen transition alone; others stay set. The index test
        // leaves out conditions that have no slot in values_.
        for (const AnimatorCondition& c : t.conditions)
            if (c.parameter >= 0 &&
                controller->parameters[static_cast<std::size_t>(c.parameter)].type == ParameterType::Trigger)
                values_[static_cast<std::size_t>(c.parameter)] = 0.0f;
        // A blend of 0 is a cut: with previous_ empty, InTransition is false and the new pose is
        // used whole.
        previous_ = t.blend > 0.0f ? current_ : Playing{};
        current_ = {t.to, 0.0};
        blendTime_ = t.blend;
        blendElapsed_ = 0.0;
        return;
    }
}

// Events fire once for each pass of their time: those in [from, to), and on the frame that reaches
// the end of a clip that plays once, those at its very end as well.
void Animator::Advance(Playing& playing, double step) {
    const AnimatorState& state = controller->states[static_cast<std::size_t>(playing.state)];
    const double from = playing.time;
    double to = from + step * std::max(0.0f, state.speed);
    const AnimationClip* clip = state.clip.get();
    if (clip && !clip->loop) to = std::min(to, static_cast<double>(clip->length));
    playing.time = to;
    // Standing still fires nothing. This also keeps the end events from repeating on each frame
    // after a clip has ended.
    if (!clip || to <= from) return;
    const double length = clip->length;
    const bool reachedEnd = !clip->loop && to >= length;
    for (const BoundEvent& e : events_[static_cast<std::size_t>(playing.state)]) {
        if (!clip->loop) {
            if (e.time >= from && (e.time < to || reachedEnd)) e.calls.Invoke();
            continue;
        }
        // k counts passes, and ceil picks the first one at or after from. With a length of 2, an
        // event at 0.5 and a step from 1.8 to 2.7, k starts at ceil(0.65) = 1, the event fires for
        // 2.5, and 4.5 ends the loop. The test below catches a k that rounding made too small.
        for (double k = std::ceil((from - e.time) / length); e.time + k * length < to; k += 1.0)
            if (e.time + k * length >= from) e.calls.Invoke();
    }
}

void Animator::Pose(const Playing& playing, std::vector<Vec4>& out) const {
    // Channels start at rest, so one that this state's clip does not drive returns to its rest
    // value instead of keeping what another state left.
    for (std::size_t i = 0; i < channels_.size(); ++i) out[i] = channels_[i].rest;
    const AnimatorState& state = controller->states[static_cast<std::size_t>(playing.state)];
    if (!state.clip) return;
    const AnimationClip& clip = *state.clip;
    // Looping time is folded into one pass: 5.5 seconds in a clip of 2 samples at 1.5. Advance has
    // already held the other kind at the clip's length.
    const float t = static_cast<float>(clip.loop ? std::fmod(playing.time, static_cast<double>(clip.length))
                                                 : playing.time);
    const std::vector<int>& channels = trackChannels_[static_cast<std::size_t>(playing.state)];
    for (std::size_t k = 0; k < clip.tracks.size(); ++k)
        if (channels[k] >= 0) out[static_cast<std::size_t>(channels[k])] = clip.tracks[k].curve.Sample(t);
}

// Transforms and the active flag are set only when the value differs; fields and materials are
// written each time. A channel whose object is gone is skipped.
void Animator::Write(Channel& ch, Vec4 v) {
    SceneObject* object = ch.object.Get();
    if (!object) return;
    Transform& t = object->GetTransform();
    switch (ch.target) {
        case ClipTrack::Target::Position:
            if (t.LocalPosition() != v.Xyz()) t.SetLocalPosition(v.Xyz());
            break;
        case ClipTrack::Target::Rotation: {
            const Quat q = Quat{v.x, v.y, v.z, v.w}.Normalized();
            if (t.LocalRotation() != q) t.SetLocalRotation(q);
            break;
        }
        case ClipTrack::Target::Scale:
            if (t.LocalScale() != v.Xyz()) t.SetLocalScale(v.Xyz());
            break;
        case ClipTrack::Target::Active:
            if (object->ActiveSelf() != (v.x >= 0.5f)) object->SetActive(v.x >= 0.5f);
            break;
        case ClipTrack::Target::Field:
            if (ch.component) WriteField(ch.kind, ch.field, v);
            break;
        case ClipTrack::Target::Material:
            if (auto* renderer = static_cast<MeshRenderer*>(ch.component.Get())) {
                Material& m = renderer->GetMaterial(0);
                const ShaderProperty* p = m.Shader().Find(ch.property);  // null if code swapped the shader
                if (!p) break;
                if (p->type == PropertyType::Float)
                    m.SetFloat(ch.property, v.x);
                else if (p->type == PropertyType::Color)
                    m.SetColor(ch.property, {v.x, v.y, v.z, v.w});
                else
                    m.SetVector(ch.property, v);
            }
            break;
    }
}

void Animator::Evaluate(float dt) {
    if (!Bind() || current_.state < 0) return;
    // No transition is looked for during a blend, so a trigger set in the middle of one waits
    // until it is over.
    if (!InTransition()) TryTransition();
    // The blend clock uses this step too, so a speed of 0 freezes a blend along with the clips.
    const double step = static_cast<double>(dt) * std::max(0.0f, speed);
    Advance(current_, step);
    Pose(current_, pose_);
    // The state being left keeps moving and firing its events during the blend, after those of the
    // new state.
    if (InTransition()) {
        Advance(previous_, step);
        blendElapsed_ += step;
        // By now pose_ holds the new state's pose alone, and dropping previous_ lets the next
        // Evaluate try transitions again.
        if (blendElapsed_ >= blendTime_) {
            previous_ = {};
        } else {
            Pose(previous_, fromPose_);
            // The share of the new state, below 1 here: with a blend of 0.5 and steps of 0.1, the
            // first frame gives 0.2 and the second 0.4.
            const float w = static_cast<float>(blendElapsed_ / blendTime_);
            for (std::size_t i = 0; i < pose_.size(); ++i)
                pose_[i] = BlendValues(channels_[i].kind, fromPose_[i], pose_[i], w);
        }
    }
    for (std::size_t i = 0; i < channels_.size(); ++i) Write(channels_[i], pose_[i]);
}

}  // namespace nc
