// The one reader of content JSON (catalogue, scenes, prefabs, presets, preferences, input scripts
// and every later content file): size and depth limits, no exception ever escapes, and messages of
// the one form "file:line:column: what is wrong (expected ...)". Records are read through
// SchemaReader (Schema.h), which gives every fault in that form.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace nc {

using Json = nlohmann::json;

struct JsonLimits {
    std::size_t maxBytes = 16u << 20;
    int maxDepth = 64;
};

// A parsed document that keeps its text, so that a complaint about any of its values can say where
// the value stands.
class JsonDocument {
public:
    // Reads and parses a file; `name` is how messages call it. False with the message in `error`.
    bool ReadFile(const std::filesystem::path& path, std::string name, std::string& error,
                  const JsonLimits& limits = {});
    // Parses text already in memory; `firstLine` numbers its first line (a line of a JSON-lines file).
    bool Parse(std::string text, std::string name, std::string& error, const JsonLimits& limits = {},
               int firstLine = 1);

    const Json& Root() const { return root_; }
    const std::string& Name() const { return name_; }
    // "file:line:column: what (expected ...)" for the value at `at`; "file: what (expected ...)"
    // when the value is not in the text (a default, say).
    std::string Error(const Json::json_pointer& at, std::string_view what, std::string_view expected) const;
    // "file:line:column" of the value at `at`, or the file's name alone.
    std::string Place(const Json::json_pointer& at) const;

private:
    std::string LineColumn(std::size_t offset) const;

    int firstLine_ = 1;
    std::string name_;
    std::string text_;
    Json root_;
};

// Reads a whole regular file of at most `maxBytes` (a FIFO or a device would block or never end).
// False with "name: what" in `error`. The content readers' way to read a file.
bool ReadTextFile(const std::filesystem::path& path, const std::string& name, std::size_t maxBytes,
                  std::string& text, std::string& error);

// Typed reads that refuse what does not fit instead of wrapping or throwing.
bool JsonToInt(const Json& j, int& out);      // a whole number within int
bool JsonToFloat(const Json& j, float& out);  // a number finite as a float
// "what (expected ...)": the one way a content message says what is wrong.
std::string ErrorText(std::string_view what, std::string_view expected);
// The value a message complains of: "true", "1.5", "the string 'abc'", "[1,2]"; a long list or
// object as "a list" or "an object".
std::string DescribeValue(const Json& j);

}  // namespace nc
