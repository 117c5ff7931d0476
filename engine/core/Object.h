// Scene objects, their transforms and components: the object model every module and the game use.
#pragma once

#include "engine/core/Describe.h"
#include "engine/core/Math.h"
#include "engine/core/Sequence.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nc {

class Scene;
class SceneObject;
class Component;
class EngineContext;
struct TypeInfo;

// Every object and component has a unique id and a life token, so that a pointer kept past its
// scene (in a static) can be checked instead of followed into freed memory.
class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;
    std::uint64_t Id() const { return id_; }
    const std::shared_ptr<const char>& LifeToken() const { return life_; }

protected:
    Object();

private:
    std::uint64_t id_ = 0;
    std::shared_ptr<const char> life_;
};

// A pointer that reads as null once its object is destroyed.
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* object) : ptr_(object) {  // NOLINT: implicit from a pointer, like a pointer
        if (object) life_ = object->LifeToken();
    }
    T* Get() const { return life_.expired() ? nullptr : ptr_; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<const char> life_;
};

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}

    SceneObject& Owner() const { return owner_; }
    Transform* Parent() const { return parent_; }
    const std::vector<Transform*>& Children() const { return children_; }
    // Re-parents; with keepWorld the world position, rotation and scale stay where they are.
    void SetParent(Transform* parent, bool keepWorld = true);
    Transform* Find(std::string_view path) const;  // "Child/Grandchild"

    Vec3 LocalPosition() const { return localPosition_; }
    Quat LocalRotation() const { return localRotation_; }
    Vec3 LocalScale() const { return localScale_; }
    Vec3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat q);
    void SetLocalScale(Vec3 s);
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Quat::Euler(degrees)); }

    Vec3 Position() const;
    Quat Rotation() const;
    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    Vec3 LossyScale() const;  // world scale, ignoring any skew
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }

    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
    Vec3 Right() const { return Rotation() * Vec3::Right(); }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }
    const Mat4& LocalToWorld() const;
    Mat4 WorldToLocal() const { return LocalToWorld().Inverse(); }
    Vec3 TransformPoint(Vec3 p) const { return LocalToWorld().MultiplyPoint(p); }
    Vec3 InverseTransformPoint(Vec3 p) const { return WorldToLocal().MultiplyPoint(p); }
    Vec3 TransformDirection(Vec3 d) const { return Rotation() * d; }
    Vec3 InverseTransformDirection(Vec3 d) const { return Rotation().Conjugate() * d; }

    void Translate(Vec3 worldOffset) { SetPosition(Position() + worldOffset); }
    void Rotate(Vec3 localEulerDegrees) { SetLocalRotation(localRotation_ * Quat::Euler(localEulerDegrees)); }
    void LookAt(Vec3 worldTarget, Vec3 up = Vec3::Up());

    // Bumped whenever this transform or a parent moves; renderers and colliders use it to skip work.
    std::uint64_t Version() const;

private:
    friend class SceneObject;
    friend class Scene;
    void MarkDirty();
    void Detach();

    SceneObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1.0f, 1.0f, 1.0f};
    mutable Mat4 world_{};
    mutable bool dirty_ = true;
    std::uint64_t version_ = 1;
};

struct SceneData;

class SceneObject final : public Object {
public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject() override;

    Scene& GetScene() const { return scene_; }
    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    SceneObject* Parent() const;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }
    // Hidden objects (helpers made by code, such as a mirror's cameras) stay out of listings and traces.
    bool HiddenFromHierarchy() const { return hidden_; }
    void SetHiddenFromHierarchy(bool hidden) { hidden_ = hidden; }
    std::string Path() const;  // "Canvas/DeadScreen"

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    Component* AddComponent(const TypeInfo& type);  // made by type, as the scene loader does
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    Component* GetComponent(const TypeInfo& type) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

private:
    friend class Scene;
    friend class Transform;
    friend std::unique_ptr<Scene> InstantiateScene(EngineContext&, const SceneData&, std::string&);
    Component* Attach(std::unique_ptr<Component> component);
    void RefreshActiveInHierarchy(bool notify);
    void ForEachComponentInChildren(const auto& fn) const;

    Scene& scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool hidden_ = false;
    bool destroyed_ = false;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

// The lifecycle hooks a component type overrides, found at compile time so that unused ones cost
// nothing. Hooks of the modules (before render, pointer, trigger, focus) are the modules' own: a
// component implements the module's listener interface, and the module finds its listeners through
// the scene's sets of active components.
enum HookFlags : unsigned {
    kHookTick = 1u << 0,
    kHookLateTick = 1u << 1,
    kHookPhysicsTick = 1u << 2,
};

class Component : public Object {
public:
    ~Component() override;

    SceneObject& Owner() const { return *owner_; }
    Transform& GetTransform() const { return owner_->GetTransform(); }
    Scene& GetScene() const { return owner_->GetScene(); }
    // The engine this component runs in: its clock, random source, trace and module services.
    EngineContext& Context() const;
    virtual const TypeInfo& GetType() const = 0;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Hooks run only while this is true.
    bool IsActiveAndEnabled() const { return enabled_ && owner_->ActiveInHierarchy() && !destroyed_; }
    bool Started() const { return started_; }

    // Runs the sequence at once up to its first wait; it then belongs to this component.
    void StartSequence(Sequence sequence);
    void StopAllSequences();
    bool HasRunningSequences() const { return !sequences_.empty(); }
    std::size_t RunningSequences() const { return sequences_.size(); }

    template <class T>
    T* GetComponent() const {
        return owner_->GetComponent<T>();
    }

    // The lifecycle, called by the engine (see docs/engine.md for the order within a frame).
    virtual void OnCreate() {}
    virtual void OnStart() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Tick() {}
    virtual void LateTick() {}
    virtual void PhysicsTick() {}

protected:
    Component() = default;

private:
    friend class Scene;
    friend class SceneObject;
    void ResumeSequences(bool endOfFrame);
    void ReapSequences();

    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool live_ = false;  // OnEnable has run and OnDisable has not
    bool destroyed_ = false;
    bool resuming_ = false;
    std::vector<SequenceHandle> sequences_;
};

template <class T, class... Args>
T* SceneObject::AddComponent(Args&&... args) {
    return static_cast<T*>(Attach(std::make_unique<T>(std::forward<Args>(args)...)));
}

template <class T>
T* SceneObject::GetComponent() const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> found;
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) found.push_back(t);
    return found;
}

void SceneObject::ForEachComponentInChildren(const auto& fn) const {
    for (const auto& c : components_) fn(*c);
    for (Transform* child : transform_.Children()) child->Owner().ForEachComponentInChildren(fn);
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    ForEachComponentInChildren([&](Component& c) {
        if (found || c.destroyed_) return;
        if (!includeInactive && !c.Owner().ActiveInHierarchy()) return;
        found = dynamic_cast<T*>(&c);
    });
    return found;
}

}  // namespace nc
