// Scene lifetime and the per-phase hook dispatch.
#include "engine/core/Scene.h"

#include "engine/core/Context.h"
#include "engine/core/TypeRegistry.h"

#include <algorithm>

namespace nc {

Scene::Scene(EngineContext& context, std::string name, int buildIndex)
    : context_(context), name_(std::move(name)), buildIndex_(buildIndex) {}

// OnDisable runs for the live components while all objects still exist; only then are components
// marked destroyed and memory freed. tearingDown_ comes first, so that hooks cannot activate
// anything again and no time is spent on leaving sets.
Scene::~Scene() {
    tearingDown_ = true;
    for (auto& o : objects_)
        for (auto& c : o->components_) Deactivate(*c);
    for (auto& o : objects_)
        for (auto& c : o->components_) c->destroyed_ = true;
    // Children are owned by the scene, not by their parents; detach so nothing walks freed links.
    for (auto& o : objects_) o->transform_.children_.clear();
    objects_.clear();
}

// The returned pointer stays valid when objects_ grows, since the vector holds unique_ptrs. A
// child starts with its parent's activeInHierarchy_.
SceneObject* Scene::CreateObject(std::string name, SceneObject* parent) {
    objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
    SceneObject* o = objects_.back().get();
    if (parent) {
        o->transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(&o->transform_);
        o->activeInHierarchy_ = parent->activeInHierarchy_;
    }
    return o;
}

// This only queues: the object stays active until FlushDestroyed. destroyed_ is not set here, so
// an object can be queued twice, which FlushDestroyed tolerates.
void Scene::Destroy(SceneObject* object) {
    if (!object || object->destroyed_) return;
    destroyObjects_.push_back(object);
}

// Unlike an object, a component is disabled and marked at once, so its OnDisable runs inside this
// call. Its memory lasts until FlushDestroyed.
void Scene::Destroy(Component* component) {
    if (!component || component->destroyed_) return;
    Deactivate(*component);
    component->destroyed_ = true;
    destroyComponents_.push_back(component);
}

void Scene::CollectOrder(SceneObject& o, std::vector<SceneObject*>& out, bool includeHidden) const {
    // Returning here drops the whole subtree, not just this object.
    if (o.destroyed_ || (o.hidden_ && !includeHidden)) return;
    out.push_back(&o);
    for (Transform* child : o.transform_.Children()) CollectOrder(child->Owner(), out, includeHidden);
}

void Scene::ForEachObject(const std::function<void(SceneObject&)>& fn, bool includeHidden) const {
    // The order is gathered before the first call, so fn may create objects; those are not visited
    // in this pass.
    std::vector<SceneObject*> order;
    order.reserve(objects_.size());
    for (const auto& o : objects_)
        if (!o->Parent()) CollectOrder(*o, order, includeHidden);
    for (SceneObject* o : order) fn(*o);
}

std::vector<SceneObject*> Scene::Roots() const {
    std::vector<SceneObject*> roots;
    for (const auto& o : objects_)
        if (!o->Parent() && !o->destroyed_) roots.push_back(o.get());
    return roots;
}

// For "Canvas/Main/PlayButton" the slash is at 6, the root name is "Canvas" and the rest is
// "Main/PlayButton". If the rest is not found under one root, the search goes on to later roots of
// the same name.
SceneObject* Scene::Find(std::string_view path) const {
    const std::size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (const auto& o : objects_) {
        if (o->Parent() || o->destroyed_ || o->Name() != rootName) continue;
        if (slash == std::string_view::npos) return o.get();
        if (Transform* t = o->transform_.Find(path.substr(slash + 1))) return &t->Owner();
    }
    return nullptr;
}

std::vector<Component*> Scene::ComponentsOfType(const TypeInfo& type) const {
    std::vector<Component*> found;
    ForEachObject(
        [&](SceneObject& o) {
            // The type must match exactly; subclasses are not included.
            for (const auto& c : o.components_)
                if (&c->GetType() == &type && !c->destroyed_) found.push_back(c.get());
        },
        true);
    return found;
}

void Scene::EndLoad() {
    loading_ = false;
    ForEachObject(
        [&](SceneObject& o) {
            // The size is read again each turn because OnCreate or OnEnable may add components to
            // this object.
            for (std::size_t i = 0; i < o.components_.size(); ++i) Activate(*o.components_[i]);
        },
        true);
}

void Scene::Register(Component& c) {
    const unsigned hooks = c.GetType().hooks;
    const std::pair<unsigned, List> lists[] = {
        {kHookTick, kTick}, {kHookLateTick, kLateTick}, {kHookPhysicsTick, kPhysicsTick}};
    for (auto [flag, list] : lists)
        if (hooks & flag) lists_[list].push_back(&c);
    pendingStart_.push_back(&c);
}

// Entries in lists_ become null instead of being erased, so a loop running over them by index
// keeps its place. FlushDestroyed removes the nulls.
void Scene::Unregister(Component& c) {
    for (auto& list : lists_) std::replace(list.begin(), list.end(), &c, static_cast<Component*>(nullptr));
    std::erase(pendingStart_, &c);
}

void Scene::AddSequenceOwner(Component& c) {
    auto& owners = lists_[kSequences];
    if (std::find(owners.begin(), owners.end(), &c) == owners.end()) owners.push_back(&c);
}

std::vector<const Component*> Scene::SequenceOwners() const {
    std::vector<const Component*> owners;
    for (const Component* c : lists_[kSequences])
        if (c && c->HasRunningSequences()) owners.push_back(c);
    return owners;
}

void Scene::Activate(Component& c) {
    if (loading_ || tearingDown_ || c.destroyed_ || !c.owner_->ActiveInHierarchy()) return;
    // OnCreate runs once, even for a disabled component. The flag is set first so that a nested
    // Activate does not call it again.
    if (!c.created_) {
        c.created_ = true;
        c.OnCreate();
    }
    // The conditions are tested again because OnCreate may have disabled, deactivated or destroyed
    // the component.
    if (c.enabled_ && !c.live_ && c.owner_->ActiveInHierarchy() && !c.destroyed_) {
        c.live_ = true;
        JoinSets(c);
        c.OnEnable();
    }
}

// Sequences end even if the component was not live. live_ is cleared before the hook, so a nested
// call cannot run OnDisable twice.
void Scene::Deactivate(Component& c) {
    c.StopAllSequences();
    if (!c.live_) return;
    c.live_ = false;
    if (!tearingDown_) LeaveSets(c);
    c.OnDisable();
}

// Key 5 with two slots grows sets_ to six, leaving the unused ones null. The new set is filled
// from components already live; afterwards JoinSets and LeaveSets keep it current. Growing sets_
// moves only the owning pointers, so those in liveSets_ stay valid.
ActiveSet& Scene::SetFor(int key, ActiveSet* (*make)()) {
    const auto slot = static_cast<std::size_t>(key);
    if (slot < sets_.size() && sets_[slot]) return *sets_[slot];
    if (slot >= sets_.size()) sets_.resize(slot + 1);
    sets_[slot].reset(make());
    ActiveSet& set = *sets_[slot];
    liveSets_.push_back(&set);
    ForEachObject(
        [&](SceneObject& o) {
            for (const auto& c : o.components_)
                if (c->live_)
                    if (void* member = set.Match(*c)) set.entries.push_back({c.get(), member});
        },
        true);
    return set;
}

void Scene::JoinSets(Component& c) {
    for (ActiveSet* set : liveSets_)
        if (void* member = set->Match(c)) set->entries.push_back({&c, member});
}

void Scene::LeaveSets(Component& c) {
    for (ActiveSet* set : liveSets_)
        for (ActiveSet::Entry& e : set->entries)
            if (e.component == &c) {
                // The entry is blanked, not erased, so positions hold for anyone walking the set.
                // FlushDestroyed closes the holes.
                e = {nullptr, nullptr};
                set->hasHoles = true;
                break;
            }
}

void Scene::ForEachIn(List list, const std::function<void(Component&)>& fn) {
    // Components made during the phase join the list but wait for the next frame.
    auto& entries = lists_[list];
    // Entries are reached by index because a hook may grow the list and move its storage. The
    // started_ test keeps a component from ticking before its OnStart.
    const std::size_t count = entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = entries[i];
        if (c && c->started_ && c->IsActiveAndEnabled()) fn(*c);
    }
}

// Ready components leave pendingStart_ before any hook runs, so those added by an OnStart wait for
// the next call. Inactive ones stay pending until they are active.
void Scene::RunStarts() {
    std::vector<Component*> ready;
    for (Component* c : pendingStart_)
        if (c->IsActiveAndEnabled()) ready.push_back(c);
    std::erase_if(pendingStart_, [](Component* c) { return c->IsActiveAndEnabled(); });
    for (Component* c : ready) {
        // An earlier OnStart in this loop may have destroyed it; the memory is still there until
        // the flush.
        if (c->destroyed_) continue;
        c->started_ = true;
        c->OnStart();
    }
}

void Scene::RunPhysicsTicks() {
    ForEachIn(kPhysicsTick, [](Component& c) { c.PhysicsTick(); });
}
void Scene::RunTicks() {
    ForEachIn(kTick, [](Component& c) { c.Tick(); });
}
void Scene::RunLateTicks() {
    ForEachIn(kLateTick, [](Component& c) { c.LateTick(); });
}

void Scene::ResumeSequences() {
    auto& owners = lists_[kSequences];
    // The size is read each turn, so an owner added during the loop is resumed in the same pass.
    // Finished owners are removed only after the loop.
    for (std::size_t i = 0; i < owners.size(); ++i)
        if (owners[i]) owners[i]->ResumeSequences(false);
    std::erase_if(owners, [](Component* c) { return !c || !c->HasRunningSequences(); });
}

void Scene::ResumeEndOfFrameSequences() {
    auto& owners = lists_[kSequences];
    for (std::size_t i = 0; i < owners.size(); ++i)
        if (owners[i]) owners[i]->ResumeSequences(true);
}

void Scene::DestroyNow(SceneObject& object) {
    // Children go first, over a copy of the list, since hooks may change it. Objects are only
    // marked here; FlushDestroyed frees them.
    for (Transform* child : std::vector<Transform*>(object.transform_.Children())) DestroyNow(child->Owner());
    for (auto& c : object.components_) {
        Deactivate(*c);
        c->destroyed_ = true;
        Unregister(*c);
    }
    object.destroyed_ = true;
}

void Scene::FlushDestroyed() {
    for (ActiveSet* set : liveSets_)
        if (std::exchange(set->hasHoles, false))
            std::erase_if(set->entries, [](const ActiveSet::Entry& e) { return e.component == nullptr; });
    if (destroyObjects_.empty() && destroyComponents_.empty()) return;
    // Components come before objects: were an object freed first, its queued component would
    // already be gone when reached here. The exchange leaves an empty queue, so requests made
    // meanwhile wait for the next flush.
    for (Component* c : std::exchange(destroyComponents_, {})) {
        Unregister(*c);
        SceneObject& owner = *c->owner_;
        if (owner.destroyed_) continue;
        std::erase_if(owner.components_, [c](const auto& p) { return p.get() == c; });
    }
    auto objects = std::exchange(destroyObjects_, {});
    // An object queued twice, or already destroyed with its parent, is skipped. The test can still
    // read it because objects_ is erased only after this loop.
    for (SceneObject* o : objects)
        if (!o->destroyed_) {
            DestroyNow(*o);
            o->transform_.Detach();
        }
    std::erase_if(objects_, [](const auto& o) { return o->destroyed_; });
    for (auto& list : lists_) std::erase(list, nullptr);
}

}  // namespace nc
