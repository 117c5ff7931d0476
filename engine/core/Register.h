// Registration of component types, in their source files:
//   NC_COMPONENT(Type, NC_OP(ShowMenu), NC_OP(Pick))
// The fields are those the class declares with NC_FIELD, in declaration order; a derived component
// lists NC_BASE(Base) first, and its base's fields and operations come first.
#pragma once

#include "engine/core/TypeRegistry.h"

#include <initializer_list>
#include <utility>

namespace nc::detail {

// The objects a link field's value points at: pointers to objects or components, weak references
// to them, and lists of either.
template <class F>
struct LinkTargets {
    // Other types hold no links and get no Add, so kIsLink must be tested at compile time before
    // Add is called, as MakeField does.
    static constexpr bool kIsLink = false;
};
template <class T>
struct LinkTargets<T*> {
    static constexpr bool kIsLink = std::is_base_of_v<Object, T>;
    static void Add(const T* value, std::vector<const Object*>& out) {
        // Null is skipped, so a list of three pointers with one unset gives two entries, and
        // positions in the result need not match those in the field.
        if (value) out.push_back(value);
    }
};
template <class T>
struct LinkTargets<WeakRef<T>> {
    static constexpr bool kIsLink = true;
    static void Add(const WeakRef<T>& value, std::vector<const Object*>& out) {
        LinkTargets<T*>::Add(value.Get(), out);
    }
};
template <class T>
struct LinkTargets<std::vector<T>> {
    // Follows the element type: a vector of floats is no link field, a vector of weak references
    // is one.
    static constexpr bool kIsLink = LinkTargets<T>::kIsLink;
    static void Add(const std::vector<T>& values, std::vector<const Object*>& out) {
        for (const T& value : values) LinkTargets<T>::Add(value, out);
    }
};

template <class C, class F>
FieldInfo MakeField(const char* name, F C::*member) {
    // Wraps one member pointer in closures that take a plain Component. Each casts to C without a
    // check, so the component passed in must be a C or derive from it. That is also why a base
    // class's fields work unchanged in a derived type's list.
    FieldInfo info;
    info.name = name;
    // Setting a value takes two steps: this one checks the JSON with no component at hand, and the
    // closure it hands back writes the member later, when links can be resolved. On failure out
    // stays as it was.
    info.parse = [member](const Json& j, Apply<Component>& out, const ParseContext& ctx, std::string& error) {
        Apply<F> apply;
        if (!Codec<F>::Parse(j, apply, ctx, error)) return false;
        out = [member, apply](Component& c, const LinkResolver& links, std::string& err) {
            return apply(static_cast<C&>(c).*member, links, err);
        };
        return true;
    };
    info.get = [member](const Component& c) { return Codec<F>::Write(static_cast<const C&>(c).*member); };
    // Points into the component itself, so it is valid only while the component lives; valueType
    // records the type the void pointer loses.
    info.address = [member](Component& c) -> void* { return &(static_cast<C&>(c).*member); };
    info.valueType = &typeid(F);
    if constexpr (LinkTargets<F>::kIsLink)
        info.links = [member](const Component& c) {
            std::vector<const Object*> out;
            LinkTargets<F>::Add(static_cast<const C&>(c).*member, out);
            return out;
        };
    if constexpr (std::is_same_v<F, EventList>)
        info.calls = [member](const Component& c) { return &(static_cast<const C&>(c).*member); };
    return info;
}

template <class C>
OpInfo MakeOp(const char* name, void (C::*fn)()) {
    // An operation is made in three stages: this closure checks the argument, the one in out
    // resolves links, and the Invoker makes the call on a target. With no argument the middle
    // stage cannot fail.
    return {name, [fn](const Json& arg, Apply<Invoker>& out, const ParseContext&, std::string& error) {
                if (!arg.is_null()) {
                    error =
                        ErrorText("got an argument " + arg.dump(), "no argument: the operation takes none");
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
    // The argument is resolved once, and the Invoker keeps a copy for its later calls. That copy
    // is const inside the lambda, so an operation may take its parameter by value or const
    // reference, but not by mutable reference.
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

// The lifecycle hooks a type overrides, found at compile time so that unused ones cost nothing.
template <class T>
unsigned HooksOf() {
    // The type of &T::Tick names the class that declares the function found, so it differs from
    // Component's when T or a class between them overrides it. A class that overrides only Tick
    // gives exactly kHookTick.
    unsigned h = 0;
    if (!std::is_same_v<decltype(&T::Tick), void (Component::*)()>) h |= kHookTick;
    if (!std::is_same_v<decltype(&T::LateTick), void (Component::*)()>) h |= kHookLateTick;
    if (!std::is_same_v<decltype(&T::PhysicsTick), void (Component::*)()>) h |= kHookPhysicsTick;
    return h;
}

// Collects the fields a class declared with NC_FIELD (a friend of every component).
template <class T>
struct Describer {
    template <class C, class F>
    void Field(const char* name, F C::*member) {
        fields.push_back(MakeField<C>(name, member));
    }
    // The comma fold runs from left to right, so a count of 3 describes fields 0, 1 and 2 in that
    // order.
    template <int... I>
    void Each(std::integer_sequence<int, I...>) {
        (T::ncDescribeField(std::integral_constant<int, I>{}, *this), ...);
    }
    std::vector<FieldInfo> Collect() {
        constexpr int count = decltype(T::ncFieldCount(FieldRank<kMaxFields>{}))::value;
        static_assert(count < kMaxFields, "too many fields for one component");
        Each(std::make_integer_sequence<int, count>{});
        return std::move(fields);
    }
    std::vector<FieldInfo> fields;
};

struct Member {
    // Leaves base null, which is how MakeType tells an operation from a base class.
    Member(OpInfo o) : op(std::move(o)) {}   // NOLINT: the registration list mixes both
    Member(const TypeInfo& b) : base(&b) {}  // NOLINT
    OpInfo op;
    const TypeInfo* base = nullptr;  // a registered base class: its fields and operations are ours too
};

template <class T>
TypeInfo MakeType(const char* name, std::initializer_list<Member> members) {
    TypeInfo info;
    info.name = name;
    // An abstract class, or one without a default constructor, still gets a TypeInfo for others to
    // build on; its create stays unset and the scene loader refuses it as a component.
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        info.create = [] { return std::unique_ptr<Component>(new T()); };
    // Bases get a pass of their own, so their fields and operations lead the lists wherever
    // NC_BASE stands among the members.
    for (const Member& m : members)
        if (m.base) {
            info.fields.insert(info.fields.end(), m.base->fields.begin(), m.base->fields.end());
            info.ops.insert(info.ops.end(), m.base->ops.begin(), m.base->ops.end());
        }
    std::vector<FieldInfo> own = Describer<T>().Collect();
    info.fields.insert(info.fields.end(), own.begin(), own.end());
    for (const Member& m : members)
        if (!m.base) info.ops.push_back(m.op);
    info.hooks = HooksOf<T>();
    return info;
}

template <class V>
StaticInfo MakeStatic(const char* key, V* variable) {
    StaticInfo info;
    info.key = key;
    info.get = [variable] { return Codec<V>::Write(*variable); };
    // Statics are constant-initialised, so at registration they still hold their start-up value.
    info.reset = [variable, initial = *variable] { *variable = initial; };
    // Only a type whose Codec can read a value without a link resolver gets a setter. It writes
    // straight into the variable, with a default ParseContext instead of the loader's.
    if constexpr (requires(const Json& j, V& v, const ParseContext& c, std::string& e) {
                      Codec<V>::Read(j, v, c, e);
                  }) {
        info.set = [variable](const Json& j, std::string& error) {
            return Codec<V>::Read(j, *variable, ParseContext{}, error);
        };
    }
    return info;
}

}  // namespace nc::detail

// The TypeInfo is a static inside the function and so is built on first use: a derived type can
// call its base's StaticType whatever order the source files initialise in. Self names the class
// for NC_OP, which therefore works only inside this list.
#define NC_COMPONENT(T, ...)                                                             \
    const ::nc::TypeInfo& T::StaticType() {                                              \
        using Self [[maybe_unused]] = T;                                                 \
        static const ::nc::TypeInfo info = ::nc::detail::MakeType<T>(#T, {__VA_ARGS__}); \
        return info;                                                                     \
    }                                                                                    \
    [[maybe_unused]] static const bool ncRegistered_##T = ::nc::Registry::AddType(T::StaticType());

// First in the list of a component derived from another registered one.
#define NC_BASE(Base) ::nc::detail::Member(Base::StaticType())
#define NC_OP(name) ::nc::detail::MakeOp<Self>(#name, &Self::name)
// At namespace scope in a source file: NC_STATIC(FirstPersonController, canMove)
#define NC_STATIC(T, name)                                     \
    [[maybe_unused]] static const bool ncStatic_##T##_##name = \
        ::nc::Registry::AddStatic(::nc::detail::MakeStatic(#T "." #name, &T::name));
