// Content records described once, in their own struct, and read through one reader that checks
// every value and reports every fault as "file:line:column: what is wrong (expected ...)".
//   struct Octave {
//       NC_RECORD(Octave)
//       NC_REQUIRED(float, frequency) = 1.0f;
//       NC_FIELD(float, amplitude) = 0.0f;
//   };
//   SchemaReader reader(doc);  reader.ReadRoot(octave)  // or reader.Error()
#pragma once

#include "engine/core/Codec.h"
#include "engine/core/Describe.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nc {

// Where a value stands in its document. Built on the stack as a reader descends and turned into a
// JSON pointer only for a message, so that a large file pays nothing for it. A JsonPath must not
// outlive the one it was made from.
struct JsonPath {
    const JsonPath* parent = nullptr;
    std::string_view key;  // empty for an array element
    std::size_t index = 0;
    // The place in the text stays here as the reader descends (a prefab's values, which are not in
    // this text); labels still name the keys below.
    bool fixed = false;
    JsonPath operator/(std::string_view k) const { return JsonPath{this, k, 0, false}; }
    JsonPath operator/(std::size_t i) const { return JsonPath{this, {}, i, false}; }
    std::string Pointer() const;  // "/objects/3/components/0"; the outermost fixed path's beneath one
    Json::json_pointer At() const { return Json::json_pointer(Pointer()); }
    // How a message names the value: its key, "[3]" for an element, empty at the top.
    std::string Label() const;
};

class SchemaReader;

// A field's value kept as the file wrote it, for a reader that knows its type only later (a key's
// value once its track says what it drives) or never (an event's argument).
struct WrittenValue {
    Json json;
};
template <>
struct Codec<WrittenValue> {
    static bool Read(const Json& j, WrittenValue& v, const ParseContext&, std::string&) {
        v.json = j;
        return true;
    }
};

// A value left where it stands for a reader of its own (a scene object's components and children),
// so that a large tree is not copied. Valid while the document it was read from is.
struct ValueInPlace {
    const Json* json = nullptr;
};
template <>
struct Codec<ValueInPlace> {
    static bool Read(const Json& j, ValueInPlace& v, const ParseContext&, std::string&) {
        v.json = &j;
        return true;
    }
};

namespace detail {

struct RecordField {
    const char* name = "";
    bool required = false;
    std::function<bool(SchemaReader&, const Json&, const JsonPath&, void* record)> read;
};

template <class T>
concept Record = requires {
    T::ncRecord;
};

}  // namespace detail

class SchemaReader {
public:
    explicit SchemaReader(const JsonDocument& doc, ParseContext ctx = {}) : doc_(doc), ctx_(std::move(ctx)) {}

    // How a message names the value at a path, in place of its key ("object Door: field layer" in
    // a scene); called only for a fault.
    using Labeler = std::function<std::string(const JsonPath&)>;
    void SetLabeler(Labeler labeler) { labeler_ = std::move(labeler); }
    // Whether a record of type T takes `key`.
    template <class T>
    static bool Takes(std::string_view key);

    // Reads the whole document into a value of a described type.
    template <class T>
    bool ReadRoot(T& out) {
        return Read(doc_.Root(), JsonPath{}, out);
    }
    // Reads the value `j` standing at `at`: a record, a list, a map of names, an optional value or
    // any value type with a codec.
    template <class T>
    bool Read(const Json& j, const JsonPath& at, T& out);

    // Records the fault at `at` and returns false: "place: label: what (expected ...)".
    bool Fail(const JsonPath& at, std::string_view what, std::string_view expected);
    // The same for a message already in the form "what (expected ...)" (a codec's, say).
    bool Report(const JsonPath& at, const std::string& message);
    // A check of a record's own: fails at `at` naming the value found there.
    bool Expect(bool ok, const Json& value, const JsonPath& at, std::string_view expected);
    // The same, naming the value as the file gives it at `at` (2, not the 2.0 it was read as).
    bool Expect(bool ok, const JsonPath& at, std::string_view expected) {
        if (ok) return true;  // the pointer is built only for a fault
        const Json::json_pointer place = at.At();
        return Expect(false, doc_.Root().contains(place) ? doc_.Root()[place] : Json(), at, expected);
    }
    // A number of a record's own range: fails at `at` with "from lo to hi".
    template <class N>
    bool Within(N value, N lo, N hi, const JsonPath& at) {
        return (value >= lo && value <= hi) ||
               Fail(at, "got " + Json(value).dump(),
                    "a number from " + Json(lo).dump() + " to " + Json(hi).dump());
    }
    // Fails on the first key of `j` that is not one of `allowed`.
    bool KnownKeys(const Json& j, const JsonPath& at, const std::vector<std::string_view>& allowed);

    const std::string& Error() const { return error_; }
    const JsonDocument& Document() const { return doc_; }
    const ParseContext& Context() const { return ctx_; }

private:
    template <class T>
    bool ReadRecord(const Json& j, const JsonPath& at, T& out);
    bool CheckObject(const Json& j, const JsonPath& at, const std::vector<detail::RecordField>& fields);

    const JsonDocument& doc_;
    ParseContext ctx_;
    Labeler labeler_;
    std::string error_;
};

namespace detail {

template <class T>
struct RecordDescriber {
    template <class C, class F>
    void Field(const char* name, F C::*member) {
        Add(name, member, false);
    }
    template <class C, class F>
    void Required(const char* name, F C::*member) {
        Add(name, member, true);
    }
    template <class C, class F>
    void Add(const char* name, F C::*member, bool required) {
        fields.push_back(
            {name, required, [member](SchemaReader& r, const Json& j, const JsonPath& at, void* record) {
                 return r.Read(j, at, static_cast<C*>(record)->*member);
             }});
    }
    template <int... I>
    void Each(std::integer_sequence<int, I...>) {
        (T::ncDescribeField(std::integral_constant<int, I>{}, *this), ...);
    }
    static const std::vector<RecordField>& Fields() {
        static const std::vector<RecordField> all = [] {
            constexpr int count = decltype(T::ncFieldCount(FieldRank<kMaxFields>{}))::value;
            static_assert(count < kMaxFields, "too many fields for one record");
            RecordDescriber d;
            d.Each(std::make_integer_sequence<int, count>{});
            return std::move(d.fields);
        }();
        return all;
    }
    std::vector<RecordField> fields;
};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsNameMap : std::false_type {};
template <class T>
struct IsNameMap<std::map<std::string, T>> : std::true_type {};

}  // namespace detail

template <class T>
bool SchemaReader::Takes(std::string_view key) {
    const auto& fields = detail::RecordDescriber<T>::Fields();
    return std::any_of(fields.begin(), fields.end(),
                       [key](const detail::RecordField& f) { return key == f.name; });
}

template <class T>
bool SchemaReader::ReadRecord(const Json& j, const JsonPath& at, T& out) {
    const auto& fields = detail::RecordDescriber<T>::Fields();
    if (!CheckObject(j, at, fields)) return false;
    for (const detail::RecordField& field : fields) {
        const auto it = j.find(field.name);
        if (it != j.end() && !field.read(*this, *it, at / field.name, &out)) return false;
    }
    if constexpr (requires(const T& t) { t.Validate(*this, at); }) return out.Validate(*this, at);
    return true;
}

template <class T>
bool SchemaReader::Read(const Json& j, const JsonPath& at, T& out) {
    if constexpr (detail::Record<T>) {
        return ReadRecord(j, at, out);
    } else if constexpr (detail::IsVector<T>::value) {
        if (!j.is_array()) return Expect(false, j, at, "a list");
        out.assign(j.size(), {});
        for (std::size_t i = 0; i < j.size(); ++i)
            if (!Read(j[i], at / i, out[i])) return false;
        return true;
    } else if constexpr (detail::IsNameMap<T>::value) {
        if (!j.is_object()) return Expect(false, j, at, "an object");
        out.clear();
        for (const auto& [key, value] : j.items())
            if (!Read(value, at / key, out[key])) return false;
        return true;
    } else if constexpr (detail::IsOptional<T>::value) {
        return Read(j, at, out.emplace());
    } else {
        std::string why;
        return Codec<T>::Read(j, out, ctx_, why) || Report(at, why);
    }
}

}  // namespace nc
