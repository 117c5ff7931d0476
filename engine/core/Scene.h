// A scene owns its objects and runs their hooks phase by phase for the frame loop.
#pragma once

#include "engine/core/ActiveSet.h"
#include "engine/core/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nc {

struct TypeInfo;

class EngineContext;

class Scene {
public:
    Scene(EngineContext& context, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    EngineContext& Context() const { return context_; }
    const std::string& Name() const { return name_; }
    int BuildIndex() const { return buildIndex_; }

    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    // Destruction takes effect after the current phase of the frame, never mid-iteration.
    void Destroy(SceneObject* object);
    void Destroy(Component* component);

    // Objects in scene order: depth first through the roots, in the order they were made.
    void ForEachObject(const std::function<void(SceneObject&)>& fn, bool includeHidden = false) const;
    std::vector<SceneObject*> Roots() const;
    SceneObject* Find(std::string_view path) const;  // "Canvas/Main/PlayButton", from a root
    std::vector<Component*> ComponentsOfType(const TypeInfo& type) const;
    template <class T>
    std::vector<T*> ComponentsOf() const {
        std::vector<T*> found;
        ForEachObject(
            [&](SceneObject& o) {
                for (T* c : o.GetComponents<T>()) found.push_back(c);
            },
            true);
        return found;
    }

    // The active and enabled components of a kind: a component type (its subclasses too) or a
    // listener interface of a module. A kind's set is made on its first query, so kinds nobody asks
    // for cost nothing.
    template <class T>
    ActiveView<T> Active() {
        return ActiveView<T>(
            SetFor(detail::TypeKey<ActiveSet, T>(), []() -> ActiveSet* { return new TypedActiveSet<T>(); }));
    }

    // The components with sequences still running, in the order they started their first.
    std::vector<const Component*> SequenceOwners() const;

    // While a scene file is instantiated, OnCreate waits until every link is resolved.
    void BeginLoad() { loading_ = true; }
    void EndLoad();

    // The frame's phases, in the order the frame loop calls them.
    void RunStarts();
    void RunPhysicsTicks();
    void RunTicks();
    void ResumeSequences();
    void RunLateTicks();
    void ResumeEndOfFrameSequences();
    void FlushDestroyed();

private:
    friend class SceneObject;
    friend class Component;
    enum List { kTick, kLateTick, kPhysicsTick, kSequences, kListCount };

    void Register(Component& c);
    void Unregister(Component& c);
    void AddSequenceOwner(Component& c);
    void Activate(Component& c);    // OnCreate when first active, then OnEnable
    void Deactivate(Component& c);  // OnDisable, and its sequences end
    void DestroyNow(SceneObject& object);
    void ForEachIn(List list, const std::function<void(Component&)>& fn);
    void CollectOrder(SceneObject& o, std::vector<SceneObject*>& out, bool includeHidden) const;
    ActiveSet& SetFor(int key, ActiveSet* (*make)());
    void JoinSets(Component& c);
    void LeaveSets(Component& c);

    EngineContext& context_;
    std::string name_;
    int buildIndex_ = -1;
    bool loading_ = false;
    bool tearingDown_ = false;
    std::vector<std::unique_ptr<SceneObject>> objects_;  // creation order
    std::vector<Component*> lists_[kListCount];
    std::vector<Component*> pendingStart_;
    std::vector<SceneObject*> destroyObjects_;
    std::vector<Component*> destroyComponents_;
    std::vector<std::unique_ptr<ActiveSet>> sets_;  // by kind key; null for kinds never asked for
    std::vector<ActiveSet*> liveSets_;              // the sets made so far
};

}  // namespace nc
