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

std::string JsonPath::Pointer() const {
    if (!parent) return "";
    std::string part = key.empty() ? std::to_string(index) : std::string(key);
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

bool SchemaReader::Report(const JsonPath& at, const std::string& message) {
    const std::string label = at.Label();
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

bool SchemaReader::CheckObject(const Json& j, const JsonPath& at,
                               const std::vector<detail::RecordField>& fields) {
    std::vector<std::string_view> names, required;
    for (const detail::RecordField& f : fields) {
        names.push_back(f.name);
        if (f.required) required.push_back(f.name);
    }
    if (!j.is_object())
        return Expect(false, j, at,
                      required.empty() ? std::string("an object") : "an object with " + JoinNames(required));
    if (!KnownKeys(j, at, names)) return false;
    for (std::string_view key : required)
        if (!j.contains(key))
            return Fail(at, "missing key '" + std::string(key) + "'",
                        "an object with " + JoinNames(required));
    return true;
}

}  // namespace nc
