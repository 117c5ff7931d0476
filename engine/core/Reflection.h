// Reflection: component types, their fields and operations, and the statics, registered by name so
// that scenes can set them from data and the harness can watch and set them.
#pragma once

#include "engine/core/Object.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

namespace nc {

using Json = nlohmann::json;

// Turns the links of a scene file ("#Player/CameraRoot", "#Creature:NpcAI") into objects; used
// on the main thread once every object of the scene exists.
class LinkResolver {
public:
    virtual ~LinkResolver() = default;
    virtual SceneObject* FindObject(std::string_view path) const = 0;
};

// A value read from data, applied to its target once links can be resolved. Returns false with a
// message when a link does not resolve.
template <class T>
using Apply = std::function<bool(T&, const LinkResolver&, std::string& error)>;

// What a value parser may need: where assets live. Parsing may run on a loader thread.
struct ParseContext {
    std::filesystem::path contentRoot;
};

// Asset paths stay inside the content folder: relative, no "..", no backslashes or NULs.
bool IsSafeAssetPath(std::string_view path, std::string& error);

// Base of everything loaded from content files by path (sounds, textures, meshes, cutscenes).
class Asset {
public:
    virtual ~Asset() = default;
    const std::string& Path() const { return path_; }

private:
    template <class A>
    friend std::shared_ptr<A> LoadAsset(const std::string&, const ParseContext&, std::string&);
    std::string path_;
};

namespace detail {
std::mutex& AssetCacheMutex();
std::map<std::pair<std::string, std::string>, std::weak_ptr<Asset>>& AssetCache();
}  // namespace detail

// Loads (or finds already loaded) an asset of type A, which provides
// `static std::shared_ptr<A> Decode(const std::filesystem::path& file, std::string& error)`.
// Decoding must be safe on a loader thread; GPU or device uploads happen when first used.
template <class A>
std::shared_ptr<A> LoadAsset(const std::string& path, const ParseContext& ctx, std::string& error) {
    if (!IsSafeAssetPath(path, error)) return nullptr;
    const auto key = std::make_pair(std::string(typeid(A).name()), path);
    {
        std::lock_guard lock(detail::AssetCacheMutex());
        if (auto cached = detail::AssetCache()[key].lock()) return std::static_pointer_cast<A>(cached);
    }
    std::shared_ptr<A> asset = A::Decode(ctx.contentRoot / path, error);
    if (!asset) {
        if (error.empty()) error = "cannot load '" + path + "'";
        return nullptr;
    }
    asset->path_ = path;
    std::lock_guard lock(detail::AssetCacheMutex());
    detail::AssetCache()[key] = asset;
    return asset;
}

// How a field type is read from and written to JSON. Specialise for new value types.
template <class T, class Enable = void>
struct Codec;

template <class T>
struct ValueCodec {  // for types parsed to a value at once, needing no links
    static bool Parse(const Json& j, Apply<T>& out, const ParseContext& ctx, std::string& error) {
        T value{};
        if (!Codec<T>::Read(j, value, ctx, error)) return false;
        out = [value](T& target, const LinkResolver&, std::string&) {
            target = value;
            return true;
        };
        return true;
    }
};

template <>
struct Codec<bool> : ValueCodec<bool> {
    static bool Read(const Json& j, bool& v, const ParseContext&, std::string& e);
    static Json Write(bool v) { return v; }
};
template <>
struct Codec<int> : ValueCodec<int> {
    static bool Read(const Json& j, int& v, const ParseContext&, std::string& e);
    static Json Write(int v) { return v; }
};
template <>
struct Codec<float> : ValueCodec<float> {
    static bool Read(const Json& j, float& v, const ParseContext&, std::string& e);
    static Json Write(float v) { return v; }
};
template <>
struct Codec<std::string> : ValueCodec<std::string> {
    static bool Read(const Json& j, std::string& v, const ParseContext&, std::string& e);
    static Json Write(const std::string& v) { return v; }
};
template <>
struct Codec<Vec2> : ValueCodec<Vec2> {
    static bool Read(const Json& j, Vec2& v, const ParseContext&, std::string& e);
    static Json Write(Vec2 v) { return {v.x, v.y}; }
};
template <>
struct Codec<Vec3> : ValueCodec<Vec3> {
    static bool Read(const Json& j, Vec3& v, const ParseContext&, std::string& e);
    static Json Write(Vec3 v) { return {v.x, v.y, v.z}; }
};
template <>
struct Codec<Vec4> : ValueCodec<Vec4> {
    static bool Read(const Json& j, Vec4& v, const ParseContext&, std::string& e);
    static Json Write(Vec4 v) { return {v.x, v.y, v.z, v.w}; }
};
template <>
struct Codec<Color> : ValueCodec<Color> {
    // [r, g, b] or [r, g, b, a], each 0..1, or "#RRGGBB" / "#RRGGBBAA"
    static bool Read(const Json& j, Color& v, const ParseContext&, std::string& e);
    static Json Write(Color c) { return {c.r, c.g, c.b, c.a}; }
};
template <>
struct Codec<Quat> : ValueCodec<Quat> {  // written as Euler degrees
    static bool Read(const Json& j, Quat& v, const ParseContext&, std::string& e);
    static Json Write(Quat q) { return Codec<Vec3>::Write(q.EulerAngles()); }
};

namespace detail {
bool ParseLink(const Json& j, std::string& objectPath, std::string& componentType, std::string& error);
// The object a link names, or null with the message.
SceneObject* FindLinked(const LinkResolver& links, const std::string& path, std::string& error);
template <class P>
Apply<P> NullLink() {
    return [](P& target, const LinkResolver&, std::string&) {
        target = nullptr;
        return true;
    };
}
Json WriteObjectLink(const SceneObject* object);
Component* FindComponentByTypeName(const SceneObject& object, std::string_view typeName);
}  // namespace detail

// "#Path/To/Object" links an object.
template <>
struct Codec<SceneObject*> {
    static bool Parse(const Json& j, Apply<SceneObject*>& out, const ParseContext&, std::string& error);
    static Json Write(const SceneObject* v) { return detail::WriteObjectLink(v); }
};

// "#Path:Type" (or "#Path", taking the first component of the field's type) links a component.
template <class T>
struct Codec<T*, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static bool Parse(const Json& j, Apply<T*>& out, const ParseContext&, std::string& error) {
        if (j.is_null()) {
            out = detail::NullLink<T*>();
            return true;
        }
        std::string path, typeName;
        if (!detail::ParseLink(j, path, typeName, error)) return false;
        out = [path, typeName](T*& target, const LinkResolver& links, std::string& err) {
            SceneObject* object = detail::FindLinked(links, path, err);
            if (!object) return false;
            Component* c = typeName.empty() ? object->GetComponent<T>()
                                            : detail::FindComponentByTypeName(*object, typeName);
            target = dynamic_cast<T*>(c);
            if (!target) {
                err = "object '" + path + "' has no component of the linked type" +
                      (typeName.empty() ? std::string() : " '" + typeName + "'");
                return false;
            }
            return true;
        };
        return true;
    }
    static Json Write(const T* v) { return detail::WriteObjectLink(v ? &v->Owner() : nullptr); }
};

template <class T>
struct Codec<WeakRef<T>> {
    static bool Parse(const Json& j, Apply<WeakRef<T>>& out, const ParseContext& ctx, std::string& error) {
        Apply<T*> link;
        if (!Codec<T*>::Parse(j, link, ctx, error)) return false;
        out = [link](WeakRef<T>& target, const LinkResolver& links, std::string& err) {
            T* object = nullptr;
            if (!link(object, links, err)) return false;
            target = object;
            return true;
        };
        return true;
    }
    static Json Write(const WeakRef<T>& v) { return Codec<T*>::Write(v.Get()); }
};

// An asset by its path relative to the content folder; null for none.
template <class A>
struct Codec<std::shared_ptr<A>, std::enable_if_t<std::is_base_of_v<Asset, A>>> {
    static bool Parse(const Json& j, Apply<std::shared_ptr<A>>& out, const ParseContext& ctx,
                      std::string& error) {
        std::shared_ptr<A> asset;
        if (!j.is_null()) {
            if (!j.is_string()) {
                error = "expected an asset path string";
                return false;
            }
            asset = LoadAsset<A>(j.get<std::string>(), ctx, error);
            if (!asset) return false;
        }
        out = [asset](std::shared_ptr<A>& target, const LinkResolver&, std::string&) {
            target = asset;
            return true;
        };
        return true;
    }
    static Json Write(const std::shared_ptr<A>& v) { return v ? Json(v->Path()) : Json(); }
};

template <class T>
struct Codec<std::vector<T>> {
    static bool Parse(const Json& j, Apply<std::vector<T>>& out, const ParseContext& ctx,
                      std::string& error) {
        if (!j.is_array()) {
            error = "expected an array";
            return false;
        }
        std::vector<Apply<T>> items(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!Codec<T>::Parse(j[i], items[i], ctx, error)) {
                error = "[" + std::to_string(i) + "]: " + error;
                return false;
            }
        }
        out = [items](std::vector<T>& target, const LinkResolver& links, std::string& err) {
            std::vector<T> values(items.size());
            for (std::size_t i = 0; i < items.size(); ++i)
                if (!items[i](values[i], links, err)) {
                    err = "[" + std::to_string(i) + "]: " + err;
                    return false;
                }
            target = std::move(values);
            return true;
        };
        return true;
    }
    static Json Write(const std::vector<T>& v) {
        Json a = Json::array();
        for (const T& item : v) a.push_back(Codec<T>::Write(item));
        return a;
    }
};

struct FieldInfo {
    std::string name;
    std::function<bool(const Json&, Apply<Component>&, const ParseContext&, std::string&)> parse;
    std::function<Json(const Component&)> get;
};

// An operation bound to its argument, called on its target.
using Invoker = std::function<void(Component&)>;

struct OpInfo {
    std::string name;
    // Checks the argument against the operation's parameter and binds it.
    std::function<bool(const Json& arg, Apply<Invoker>& out, const ParseContext&, std::string&)> bind;
};

struct TypeInfo {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    unsigned hooks = 0;
    const FieldInfo* FindField(std::string_view field) const;
    const OpInfo* FindOp(std::string_view op) const;
};

// A static that the harness can watch and set: "FirstPersonController.canMove".
struct StaticInfo {
    std::string key;
    std::function<Json()> get;
    std::function<bool(const Json&, std::string&)> set;  // null for statics that cannot be set
};

class Registry {
public:
    static bool AddType(const TypeInfo& type);
    static bool AddStatic(StaticInfo info);
    static const TypeInfo* FindType(std::string_view name);
    static const StaticInfo* FindStatic(std::string_view key);
    static std::vector<const TypeInfo*> Types();
    static std::vector<const StaticInfo*> Statics();
};

// An event: the calls a button click, slider change or animation event makes, bound at load.
struct EventCall {
    Component* target = nullptr;
    std::string typeName;
    std::string opName;
    Json arg;  // as written, so that the harness can find a call by its argument
    Invoker invoke;
};

class EventList {
public:
    void Invoke() const;
    const std::vector<EventCall>& Calls() const { return calls_; }
    void Add(EventCall call) { calls_.push_back(std::move(call)); }

private:
    std::vector<EventCall> calls_;
};

template <>
struct Codec<EventList> {
    static bool Parse(const Json& j, Apply<EventList>& out, const ParseContext& ctx, std::string& error);
    static Json Write(const EventList& v);
};

namespace detail {

template <class C, class F>
FieldInfo MakeField(const char* name, F C::*member) {
    FieldInfo info;
    info.name = name;
    info.parse = [member](const Json& j, Apply<Component>& out, const ParseContext& ctx, std::string& error) {
        Apply<F> apply;
        if (!Codec<F>::Parse(j, apply, ctx, error)) return false;
        out = [member, apply](Component& c, const LinkResolver& links, std::string& err) {
            return apply(static_cast<C&>(c).*member, links, err);
        };
        return true;
    };
    info.get = [member](const Component& c) { return Codec<F>::Write(static_cast<const C&>(c).*member); };
    return info;
}

template <class C>
OpInfo MakeOp(const char* name, void (C::*fn)()) {
    return {name, [fn](const Json& arg, Apply<Invoker>& out, const ParseContext&, std::string& error) {
                if (!arg.is_null()) {
                    error = "operation takes no argument";
                    return false;
                }
                out = [fn](Invoker& inv, const LinkResolver&, std::string&) {
                    inv = [fn](Component& target) { (static_cast<C&>(target).*fn)(); };
                    return true;
                };
                return true;
            }};
}

template <class C, class P>
OpInfo MakeOp(const char* name, void (C::*fn)(P)) {
    using Value = std::remove_cvref_t<P>;
    return {name, [fn](const Json& arg, Apply<Invoker>& out, const ParseContext& ctx, std::string& error) {
                Apply<Value> apply;
                if (!Codec<Value>::Parse(arg, apply, ctx, error)) {
                    error = "argument: " + error;
                    return false;
                }
                out = [fn, apply](Invoker& inv, const LinkResolver& links, std::string& err) {
                    Value value{};
                    if (!apply(value, links, err)) return false;
                    inv = [fn, value](Component& target) { (static_cast<C&>(target).*fn)(value); };
                    return true;
                };
                return true;
            }};
}

template <class T>
unsigned HooksOf() {
    unsigned h = 0;
    if (!std::is_same_v<decltype(&T::Tick), void (Component::*)()>) h |= kHookTick;
    if (!std::is_same_v<decltype(&T::LateTick), void (Component::*)()>) h |= kHookLateTick;
    if (!std::is_same_v<decltype(&T::PhysicsTick), void (Component::*)()>) h |= kHookPhysicsTick;
    if (!std::is_same_v<decltype(&T::OnTriggerEnter), void (Component::*)(Collider&)>) h |= kHookTriggerEnter;
    if (!std::is_same_v<decltype(&T::OnBeforeRender), void (Component::*)(Camera&)>) h |= kHookBeforeRender;
    if (!std::is_same_v<decltype(&T::OnFocus), void (Component::*)(bool)>) h |= kHookFocus;
    return h;
}

struct Member {
    Member(FieldInfo f) : field(std::move(f)) {}        // NOLINT: the registration list mixes all three
    Member(OpInfo o) : op(std::move(o)), isOp(true) {}  // NOLINT
    Member(const TypeInfo& b) : base(&b) {}             // NOLINT
    FieldInfo field;
    OpInfo op;
    bool isOp = false;
    const TypeInfo* base = nullptr;  // a registered base class: its fields and operations are ours too
};

template <class T>
TypeInfo MakeType(const char* name, std::initializer_list<Member> members) {
    TypeInfo info;
    info.name = name;
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        info.create = [] { return std::unique_ptr<Component>(new T()); };
    for (const Member& m : members) {
        if (m.base) {
            info.fields.insert(info.fields.end(), m.base->fields.begin(), m.base->fields.end());
            info.ops.insert(info.ops.end(), m.base->ops.begin(), m.base->ops.end());
        } else if (m.isOp) {
            info.ops.push_back(m.op);
        } else {
            info.fields.push_back(m.field);
        }
    }
    info.hooks = HooksOf<T>();
    return info;
}

template <class V>
StaticInfo MakeStatic(const char* key, V* variable) {
    StaticInfo info;
    info.key = key;
    info.get = [variable] { return Codec<V>::Write(*variable); };
    if constexpr (requires(const Json& j, V& v, const ParseContext& c, std::string& e) {
                      Codec<V>::Read(j, v, c, e);
                  }) {
        info.set = [variable](const Json& j, std::string& error) {
            return Codec<V>::Read(j, *variable, ParseContext{}, error);
        };
    }
    return info;
}

}  // namespace detail
}  // namespace nc

// In the class body: NC_COMPONENT_BODY(Type). In its source file:
//   NC_COMPONENT(Type, NC_FIELD(moveSpeed), NC_OP(ShowMenu))
// Fields and operations are registered by their own names, private ones included.
#define NC_COMPONENT_BODY(T)                         \
public:                                              \
    static const ::nc::TypeInfo& StaticType();       \
    const ::nc::TypeInfo& GetType() const override { \
        return StaticType();                         \
    }

#define NC_COMPONENT(T, ...)                                                             \
    const ::nc::TypeInfo& T::StaticType() {                                              \
        using Self [[maybe_unused]] = T;                                                 \
        static const ::nc::TypeInfo info = ::nc::detail::MakeType<T>(#T, {__VA_ARGS__}); \
        return info;                                                                     \
    }                                                                                    \
    [[maybe_unused]] static const bool ncRegistered_##T = ::nc::Registry::AddType(T::StaticType());

#define NC_FIELD(name) ::nc::detail::MakeField<Self>(#name, &Self::name)
// First in the list of a component derived from another registered one.
#define NC_BASE(Base) ::nc::detail::Member(Base::StaticType())
#define NC_OP(name) ::nc::detail::MakeOp<Self>(#name, &Self::name)
// At namespace scope in a source file: NC_STATIC(FirstPersonController, canMove)
#define NC_STATIC(T, name)                                     \
    [[maybe_unused]] static const bool ncStatic_##T##_##name = \
        ::nc::Registry::AddStatic(::nc::detail::MakeStatic(#T "." #name, &T::name));
