// Objects, transforms and components.
#include "engine/core/Object.h"

#include "engine/core/Context.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"

#include <atomic>
#include <cassert>

namespace nc {

namespace {
// Implements the scene tree and the components living on it. Transforms hold local values and
// compute world matrices on demand, while every change marks the whole subtree stale. Active state
// flows down the same tree: an object is active in the hierarchy if it and its ancestors are, and
// a change activates or deactivates its components through the scene. Components also own
// coroutines, which start at once and are later resumed in passes when their wait is due.
std::atomic<std::uint64_t> nextObjectId{1};
const char kLifeMarker = 0;
}  // namespace

// The pointer owns nothing: its deleter is empty and all objects share the one static byte. What
// matters is the control block made for each object, through which a weak pointer taken from life_
// can tell that the object is gone.
Object::Object()
    : id_(nextObjectId.fetch_add(1)), life_(std::shared_ptr<const char>(&kLifeMarker, [](const char*) {})) {}

// ---- Transform ----

void Transform::MarkDirty() {
    dirty_ = true;
    ++version_;
    // Descendants are visited even if already dirty, since their version must rise with each
    // change above them.
    for (Transform* child : children_) child->MarkDirty();
}

std::uint64_t Transform::Version() const {
    return version_;
}

const Mat4& Transform::LocalToWorld() const {
    if (dirty_) {
        const Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
        // Recursion refreshes stale ancestors first, so a clean matrix was built from up-to-date
        // parents.
        world_ = parent_ ? parent_->LocalToWorld() * local : local;
        dirty_ = false;
    }
    return world_;
}

void Transform::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    MarkDirty();
}

void Transform::SetLocalRotation(Quat q) {
    localRotation_ = q.Normalized();
    MarkDirty();
}

void Transform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    MarkDirty();
}

Vec3 Transform::Position() const {
    const Mat4& m = LocalToWorld();
    return {m.m[12], m.m[13], m.m[14]};
}

Quat Transform::Rotation() const {
    // Composed up the parent chain on each call rather than read from the matrix, where scale
    // would be mixed in.
    return parent_ ? (parent_->Rotation() * localRotation_).Normalized() : localRotation_;
}

Vec3 Transform::LossyScale() const {
    // Multiplies per axis and ignores rotation between levels. A child turned 90 degrees about Y
    // under a parent scaled (2,1,1) reports 2 on x, though its own X axis is not stretched.
    return parent_ ? Scale(parent_->LossyScale(), localScale_) : localScale_;
}

void Transform::SetPosition(Vec3 p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quat q) {
    // The conjugate inverts a unit quaternion, so parent rotation times the new local rotation
    // gives q.
    SetLocalRotation(parent_ ? parent_->Rotation().Conjugate() * q : q);
}

void Transform::LookAt(Vec3 worldTarget, Vec3 up) {
    const Vec3 dir = worldTarget - Position();
    // A target at the transform's own position has no direction; the rotation then stays as it is.
    if (dir.LengthSquared() > 1e-12f) SetRotation(Quat::LookRotation(dir, up));
}

void Transform::Detach() {
    if (!parent_) return;
    // Leaves the cached matrix untouched, so the caller must call MarkDirty afterwards.
    std::erase(parent_->children_, this);
    parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    if (parent == parent_) return;
    for (Transform* p = parent; p; p = p->parent_)
        if (p == this) return;  // a transform cannot become its own ancestor
    // World values must be read before Detach, as they depend on the old parent.
    const Vec3 worldPos = Position();
    const Quat worldRot = Rotation();
    const Vec3 worldScale = LossyScale();
    Detach();
    if (parent) {
        parent_ = parent;
        parent->children_.push_back(this);
    }
    if (keepWorld) {
        localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPos) : worldPos;
        localRotation_ = parent_ ? (parent_->Rotation().Conjugate() * worldRot).Normalized() : worldRot;
        const Vec3 ps = parent_ ? parent_->LossyScale() : Vec3::One();
        // World scale 6 under a parent of scale 2 becomes 3 locally; under a parent axis of zero
        // scale the world value is kept.
        auto div = [](float a, float b) { return std::fabs(b) > 1e-8f ? a / b : a; };
        localScale_ = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
    }
    // Needed in either mode, because the cached matrices below were built through the old parent.
    MarkDirty();
    owner_.RefreshActiveInHierarchy(true);
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    // Walks one name per step; an empty path returns this transform. The first living match is
    // taken without backtracking, so with two children named "a", "a/b" searches just the first. A
    // trailing slash is ignored.
    while (!path.empty() && current) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : current->children_)
            if (child->owner_.Name() == part && !child->owner_.destroyed_) {
                next = child;
                break;
            }
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

// ---- SceneObject ----

SceneObject::SceneObject(Scene& scene, std::string name)
    : scene_(scene), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

SceneObject* SceneObject::Parent() const {
    return transform_.Parent() ? &transform_.Parent()->Owner() : nullptr;
}

std::string SceneObject::Path() const {
    std::string path = name_;
    for (const SceneObject* p = Parent(); p; p = p->Parent()) path = p->name_ + "/" + path;
    return path;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // Traces the object's own flag, even where an inactive parent means nothing changes in the
    // hierarchy.
    if (!hidden_ && !destroyed_)
        scene_.Context().trace.Emit({{"ev", "active"}, {"obj", Path()}, {"on", active}});
    RefreshActiveInHierarchy(true);
}

void SceneObject::RefreshActiveInHierarchy(bool notify) {
    const SceneObject* parent = Parent();
    const bool now = activeSelf_ && (!parent || parent->activeInHierarchy_) && !destroyed_;
    // Descendants depend on this value alone from above, so an unchanged value ends the walk.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (notify) {
        // Components see OnDisable before their children go; OnEnable after their parents come.
        for (std::size_t i = 0; i < components_.size(); ++i) {
            // Indexing with the size read anew each round stays valid if a hook attaches a
            // component and the vector grows.
            Component& c = *components_[i];
            if (now)
                scene_.Activate(c);
            else
                scene_.Deactivate(c);
        }
    }
    for (Transform* child : transform_.Children()) child->Owner().RefreshActiveInHierarchy(notify);
}

Component* SceneObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    // Owner and ownership are settled before the scene sees the component, because activation may
    // run code that uses them.
    c->owner_ = this;
    components_.push_back(std::move(component));
    scene_.Register(*c);
    scene_.Activate(*c);
    return c;
}

Component* SceneObject::AddComponent(const TypeInfo& type) {
    assert(type.create && "type cannot be made from data");
    return Attach(type.create());
}

Component* SceneObject::GetComponent(const TypeInfo& type) const {
    for (const auto& c : components_)
        if (&c->GetType() == &type && !c->destroyed_) return c.get();
    return nullptr;
}

// ---- Component ----

EngineContext& Component::Context() const {
    return owner_->GetScene().Context();
}

Component::~Component() {
    for (SequenceHandle& s : sequences_)
        if (s.handle) s.handle.destroy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (enabled)
        GetScene().Activate(*this);
    else
        GetScene().Deactivate(*this);
}

void Component::StartSequence(Sequence sequence) {
    // Release hands over the coroutine frame: from here each path must either destroy it or store
    // it in sequences_.
    Sequence::Handle h = sequence.Release();
    if (!h) return;
    if (!IsActiveAndEnabled()) {  // as with hooks, nothing runs on an inactive object
        h.destroy();
        return;
    }
    // The clock must be in place before the first resume, which runs the body up to its first
    // wait. A body that finishes there is never stored.
    h.promise().clock = &Context().time;
    h.resume();
    if (h.done()) {
        h.destroy();
        return;
    }
    sequences_.push_back({h, false});
    GetScene().AddSequenceOwner(*this);
}

void Component::StopAllSequences() {
    for (SequenceHandle& s : sequences_) s.stopped = true;
    // A sequence that stops its own component's sequences is still running; the resume loop
    // destroys it when it returns.
    if (!resuming_) ReapSequences();
}

void Component::ReapSequences() {
    std::erase_if(sequences_, [](SequenceHandle& s) {
        // Keeps what is neither stopped nor finished. Each entry is tested once, so no frame is
        // destroyed twice.
        if (!s.stopped && !s.handle.done()) return false;
        s.handle.destroy();
        return true;
    });
}

namespace {
bool IsDue(const SequenceWait& w, const Time& clock, bool endOfFrame) {
    // The end-of-frame pass wakes only EndOfFrame waits, which the ordinary pass in turn leaves to
    // the default case.
    if (endOfFrame) return w.kind == WaitKind::EndOfFrame;
    // With afterFrame 10 nothing is due before frame 11, so a wait cannot end twice within one
    // frame.
    if (clock.frameCount <= w.afterFrame) return false;
    switch (w.kind) {
        // Game time sums frame lengths, so allow for rounding in a deadline met exactly.
        case WaitKind::Seconds:
            return clock.time + 1e-6 >= w.deadline;
        case WaitKind::NextFrame:
            return true;
        case WaitKind::Until:
            return w.until();
        default:
            return false;
    }
}
}  // namespace

void Component::ResumeSequences(bool endOfFrame) {
    // While this is set, StopAllSequences only marks entries, so the vector cannot shrink under
    // the loop.
    resuming_ = true;
    // Sequences started while resuming are appended and wait for a later pass.
    const std::size_t count = sequences_.size();
    const Time& clock = Context().time;
    for (std::size_t i = 0; i < count; ++i) {
        // Checked for every entry, since a sequence resumed earlier in this pass may have stopped
        // the others or disabled the component.
        if (sequences_[i].stopped || !IsActiveAndEnabled()) continue;
        // Copied out because the resumed body may start a sequence, and the growing vector would
        // invalidate a reference.
        Sequence::Handle h = sequences_[i].handle;
        if (h.done() || !IsDue(h.promise().wait, clock, endOfFrame)) continue;
        h.resume();
    }
    resuming_ = false;
    ReapSequences();
}

}  // namespace nc
