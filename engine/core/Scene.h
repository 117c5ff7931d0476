// A scene owns its objects and runs their hooks phase by phase for the frame loop.
#pragma once

#include "engine/core/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nc {

struct TypeInfo;

class Scene {
public:
    Scene(std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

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
    void DispatchFocus(bool focused);
    void DispatchBeforeRender(Camera& camera, const std::function<bool(SceneObject&)>& drawn);
    void FlushDestroyed();

    // Components with a hook, in the order they were made; entries may be null between flushes.
    const std::vector<Component*>& TriggerListeners() const { return lists_[kTrigger]; }

private:
    friend class SceneObject;
    friend class Component;
    enum List { kTick, kLateTick, kPhysicsTick, kTrigger, kBeforeRender, kFocus, kSequences, kListCount };

    void Register(Component& c);
    void Unregister(Component& c);
    void AddSequenceOwner(Component& c);
    void Activate(Component& c);    // OnCreate when first active, then OnEnable
    void Deactivate(Component& c);  // OnDisable, and its sequences end
    void DestroyNow(SceneObject& object);
    void ForEachIn(List list, const std::function<void(Component&)>& fn);
    void CollectOrder(SceneObject& o, std::vector<SceneObject*>& out, bool includeHidden) const;

    std::string name_;
    int buildIndex_ = -1;
    bool loading_ = false;
    bool tearingDown_ = false;
    std::vector<std::unique_ptr<SceneObject>> objects_;  // creation order
    std::vector<Component*> lists_[kListCount];
    std::vector<Component*> pendingStart_;
    std::vector<SceneObject*> destroyObjects_;
    std::vector<Component*> destroyComponents_;
};

}  // namespace nc
