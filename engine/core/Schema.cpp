// The one reader of described content records, and the one form of its messages.
#include "engine/core/Schema.h"

#include <algorithm>

namespace nc {

namespace {

std::string JoinNames(const std::vector<std::string_view>& names) {
    std::string out;
    for (std::string_view name : names) out.append(out.empty() ? "" : ", ").append(name);
    return out;
}

}  // namespace

// The loop finds the nearest fixed ancestor, whose own Pointer() looks further up, so the
// recursion ends at the outermost fixed path. Keys below that one are left out, because they have
// no place in this document's text.
std::string JsonPath::Pointer() const {
    for (const JsonPath* above = parent; above; above = above->parent)
        if (above->fixed) return above->Pointer();
    if (!parent) return "";
    std::string part = key.empty() ? std::to_string(index) : std::string(key);
    // A JSON pointer writes '~' as "~0" and '/' as "~1", so the key "a/b~c" becomes "a~1b~0c".
    // Stepping by two passes the pair just written; otherwise its '~' would be escaped again
    // without end.
    for (std::size_t at = 0; (at = part.find_first_of("~/", at)) != std::string::npos; at += 2)
        part.replace(at, 1, part[at] == '~' ? "~0" : "~1");
    return parent->Pointer() + "/" + part;
}

std::string JsonPath::Label() const {
    if (!parent) return "";
    if (!key.empty()) return std::string(key);
    std::string label = "[";
    label += std::to_string(index);
    label += "]";
    return label;
}

// A later report replaces the message. The constant false lets callers fail and leave in one
// return.
bool SchemaReader::Report(const JsonPath& at, const std::string& message) {
    const std::string label = labeler_ ? labeler_(at) : at.Label();
    error_ = doc_.Place(at.At()) + ": " + (label.empty() ? "" : label + ": ") + message;
    return false;
}

bool SchemaReader::Fail(const JsonPath& at, std::string_view what, std::string_view expected) {
    return Report(at, ErrorText(what, expected));
}

bool SchemaReader::Expect(bool ok, const Json& value, const JsonPath& at, std::string_view expected) {
    return ok || Fail(at, "got " + DescribeValue(value), expected);
}

bool SchemaReader::KnownKeys(const Json& j, const JsonPath& at,
                             const std::vector<std::string_view>& allowed) {
    for (const auto& [key, value] : j.items())
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
            return Fail(at / key, "unknown key '" + key + "'", "one of " + JoinNames(allowed));
    return true;
}

// Names are gathered only for a fault: a scene reads thousands of records.
bool SchemaReader::CheckObject(const Json& j, const JsonPath& at,
                               const std::vector<detail::RecordField>& fields) {
    const auto names = [&fields](bool requiredOnly) {
        std::vector<std::string_view> out;
        for (const detail::RecordField& f : fields)
            if (f.required || !requiredOnly) out.push_back(f.name);
        return out;
    };
    const auto anObject = [&names] {
        const std::vector<std::string_view> required = names(true);
        return required.empty() ? std::string("an object") : "an object with " + JoinNames(required);
    };
    // Tested before the keys, since items() on a list gives its indexes as keys and the message
    // would then complain of key '0'.
    if (!j.is_object()) return Expect(false, j, at, anObject());
    // Unknown keys are looked for before missing ones, so a required "frequency" misspelt
    // "frequncy" is reported as the unknown key. KnownKeys walks the record again only to word the
    // fault.
    for (const auto& [key, value] : j.items())
        if (std::none_of(fields.begin(), fields.end(),
                         [&](const detail::RecordField& f) { return key == f.name; }))
            return KnownKeys(j, at, names(false));
    // A missing key has no place of its own, so the fault is put at the record.
    for (const detail::RecordField& f : fields)
        if (f.required && !j.contains(f.name))
            return Fail(at, "missing key '" + std::string(f.name) + "'", anObject());
    return true;
}

}  // namespace nc
