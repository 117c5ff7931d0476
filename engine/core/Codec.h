// How field values are read from scene JSON and written back: numbers, vectors, colours, links to
// objects and components, assets, lists and events. Specialise Codec for a new value type.
#pragma once

#include "engine/core/AssetCache.h"
#include "engine/core/CodecFwd.h"
#include "engine/core/Events.h"
#include "engine/core/Json.h"
#include "engine/core/Object.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace nc {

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

// Values that equal descriptions share while one file is read (every repeated piece of a scene and
// its prefabs gets one material). Held by the reader and dropped with it, so nothing collects here
// across reads or across engines.
class SharedValues {
public:
    template <class T>
    std::shared_ptr<T> Find(const std::string& key) const {
        const auto it = values_.find({std::type_index(typeid(T)), key});
        return it == values_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
    }
    template <class T>
    void Keep(const std::string& key, std::shared_ptr<T> value) {
        values_[{std::type_index(typeid(T)), key}] = std::move(value);
    }

private:
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> values_;
};

// What a value parser may need: where the engine's assets live, and what the current read shares
// (null: nothing). Parsing may run on a loader thread; one read stays on one thread.
struct ParseContext {
    std::filesystem::path contentRoot;
    SharedValues* shared = nullptr;
};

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
struct Codec<Mat4> : ValueCodec<Mat4> {  // 16 numbers, column by column (as glTF writes them)
    static bool Read(const Json& j, Mat4& v, const ParseContext&, std::string& e);
    static Json Write(const Mat4& m) { return std::vector<float>(std::begin(m.m), std::end(m.m)); }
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

// Reads one of `names` as its index; the error lists what is allowed.
bool ReadNamedValue(const Json& j, const char* const* names, int count, int& index, std::string& error);

// For enum fields that take one of a few names: Codec<E> : NamedEnumCodec<E, kNames, 3> {}.
template <class E, const char* const* Names, int Count>
struct NamedEnumCodec : ValueCodec<E> {
    static bool Read(const Json& j, E& v, const ParseContext&, std::string& e) {
        int index = 0;
        if (!ReadNamedValue(j, Names, Count, index, e)) return false;
        v = static_cast<E>(index);
        return true;
    }
    static Json Write(E v) { return Names[static_cast<int>(v)]; }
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
                err = ErrorText("object '" + path + "' has no component of the linked type",
                                typeName.empty() ? std::string("a component of the field's type on it")
                                                 : "a component " + typeName + " on it");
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
                error = ErrorText("got " + DescribeValue(j), "an asset path string");
                return false;
            }
            asset = AssetCache::Load<A>(ctx.contentRoot, j.get<std::string>(), error);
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
    // "[i]: what". Built by appending: gcc 12 warns falsely (-Wrestrict) on a literal + string that
    // is inlined deep in a small file.
    static void PrefixIndex(std::size_t i, std::string& error) {
        std::string where = "[";
        where += std::to_string(i);
        where += "]: ";
        error = where + error;
    }
    static bool Parse(const Json& j, Apply<std::vector<T>>& out, const ParseContext& ctx,
                      std::string& error) {
        if (!j.is_array()) {
            error = ErrorText("got " + DescribeValue(j), "a list");
            return false;
        }
        std::vector<Apply<T>> items(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!Codec<T>::Parse(j[i], items[i], ctx, error)) {
                PrefixIndex(i, error);
                return false;
            }
        }
        out = [items](std::vector<T>& target, const LinkResolver& links, std::string& err) {
            std::vector<T> values(items.size());
            for (std::size_t i = 0; i < items.size(); ++i)
                if (!items[i](values[i], links, err)) {
                    PrefixIndex(i, err);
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

// [{"target": "#Menu:MainMenuManager", "op": "ShowMenu", "arg": 2}, ...]
template <>
struct Codec<EventList> {
    static bool Parse(const Json& j, Apply<EventList>& out, const ParseContext& ctx, std::string& error);
    static Json Write(const EventList& v);
};

}  // namespace nc
