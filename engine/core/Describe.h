// What a component's or a content record's class body says of itself: its type, and its fields,
// each declared once together with its registration. Light on purpose (no JSON, no registry): every component
// header includes it; the registration itself is made in the source file by NC_COMPONENT (Register.h).
#pragma once

#include <type_traits>

namespace nc {
struct TypeInfo;
class SchemaReader;  // a record's Validate gets the reader and where the record stands
struct JsonPath;
namespace detail {
// Fields are numbered in declaration order by overload rank: each NC_FIELD adds the overload one
// rank above the best one declared before it.
template <int N>
struct FieldRank : FieldRank<N - 1> {};
template <>
struct FieldRank<0> {};
inline constexpr int kMaxFields = 96;
template <class T>
struct Describer;
template <class T>
struct RecordDescriber;
}  // namespace detail
}  // namespace nc

// In the class body, first: NC_COMPONENT_BODY(Type). Members after it are public.
#define NC_COMPONENT_BODY(T)                                                              \
    template <class>                                                                      \
    friend struct ::nc::detail::Describer;                                                \
                                                                                          \
public:                                                                                   \
    using Self = T;                                                                       \
    static const ::nc::TypeInfo& StaticType();                                            \
    const ::nc::TypeInfo& GetType() const override {                                      \
        return StaticType();                                                              \
    }                                                                                     \
                                                                                          \
private:                                                                                  \
    static auto ncFieldCount(::nc::detail::FieldRank<0>)->std::integral_constant<int, 0>; \
                                                                                          \
public:

// First in a record's body. Its keys are the fields declared after it with NC_FIELD (optional,
// keeping the default when left out) or NC_REQUIRED; any other key is an error. A record may add
// `bool Validate(SchemaReader&, const JsonPath&) const` for checks of its own (a range, a choice).
#define NC_RECORD(T)                                                                      \
    template <class>                                                                      \
    friend struct ::nc::detail::RecordDescriber;                                          \
                                                                                          \
public:                                                                                   \
    using Self = T;                                                                       \
    static constexpr bool ncRecord = true;                                                \
                                                                                          \
private:                                                                                  \
    static auto ncFieldCount(::nc::detail::FieldRank<0>)->std::integral_constant<int, 0>; \
                                                                                          \
public:

// A field settable from scene data and watchable by the harness, by its own name:
//   NC_FIELD(float, moveSpeed) = 2.0f;  // private ones too
// A type with a comma in it needs an alias first. In a content record (NC_RECORD, Schema.h) the
// same line declares an optional key, and NC_REQUIRED(Type, name) one the file must give.
// NC_FIELD_KEY(Type, name, "key") is NC_FIELD for a key that cannot be a member's name ("default").
#define NC_FIELD(Type, name) NC_DESCRIBED_FIELD(Type, name, #name, Field)
#define NC_FIELD_KEY(Type, name, key) NC_DESCRIBED_FIELD(Type, name, key, Field)
#define NC_REQUIRED(Type, name) NC_DESCRIBED_FIELD(Type, name, #name, Required)

#define NC_DESCRIBED_FIELD(Type, name, key, how)                                                      \
    static constexpr int ncFieldIndex_##name =                                                        \
        decltype(ncFieldCount(::nc::detail::FieldRank<::nc::detail::kMaxFields>{}))::value;           \
    static auto ncFieldCount(::nc::detail::FieldRank<ncFieldIndex_##name + 1>)                        \
        ->std::integral_constant<int, ncFieldIndex_##name + 1>;                                       \
    template <class Builder>                                                                          \
    static void ncDescribeField(std::integral_constant<int, ncFieldIndex_##name>, Builder& builder) { \
        builder.template how<Self>(key, &Self::name);                                                 \
    }                                                                                                 \
    Type name
