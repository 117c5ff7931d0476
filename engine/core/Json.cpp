// Reading content JSON with limits, and finding where a value stands in its text for messages.
#include "engine/core/Json.h"

#include "engine/core/PosixFile.h"

#include <cmath>
#include <limits>

namespace nc {

namespace {

// Deepest nesting of brackets outside strings; checked before parsing so that a hostile file cannot
// exhaust the stack.
int NestingDepth(std::string_view text) {
    // Tracks string state so that brackets inside quotes do not count: [{"a":"[["}] gives 2. The
    // text is not validated here; extra closers only take the depth below zero, and the parser
    // reports them later.
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

// The parser's "syntax error while parsing value - unexpected '}'; expected '[', '{', or a literal"
// in the one form, without the place it repeats in its own words.
std::string SyntaxError(std::string what) {
    // Cuts the library's prefix, which ends in "column N: ". If "column" is absent, the inner find
    // gives npos, the outer one then finds nothing, and the message stays whole.
    const std::size_t told = what.find(": ", what.find("column"));
    if (told != std::string::npos) what = what.substr(told + 2);
    // Searched from the end because the message may quote input text that holds the same words.
    // The 11 below is the length of this separator.
    const std::size_t expected = what.rfind("; expected ");
    if (expected == std::string::npos) return ErrorText(what, "valid JSON");
    return ErrorText(what.substr(0, expected), what.substr(expected + 11));
}

// Counts bytes, not characters, both from 1. With firstLine 1, offset 3 in a text of '{', a
// newline, a space and a quote gives 2:2. An offset past the end gives the position of the end.
std::string LineColumn(std::string_view text, std::size_t offset, int firstLine) {
    int line = firstLine, column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

// Walks the text of a valid document to the value a pointer names. Only used for messages, so it
// trades speed for being small.
class Locator {
public:
    explicit Locator(std::string_view text) : text_(text) {}

    // Offset of the value's first character, or npos.
    std::size_t Find(const Json::json_pointer& at) {
        // Starts over on each call, so one Locator can serve several lookups.
        pos_ = 0;
        SkipSpace();
        // A pointer gives up only its last token, so the walk goes up through the parents and
        // inserts at the front: /a/1 becomes "a", "1". An empty pointer has no tokens and yields
        // the root's own offset.
        std::vector<std::string> tokens;
        for (Json::json_pointer p = at; !p.empty(); p = p.parent_pointer())
            tokens.insert(tokens.begin(), p.back());
        for (const std::string& token : tokens)
            if (!Enter(token)) return std::string_view::npos;
        return pos_;
    }

private:
    // Moves from the first character of a container to the first character of the child the token
    // names. On false pos_ is wherever the scan stopped, so Find gives up at once. A scalar has no
    // children and is refused.
    bool Enter(const std::string& token) {
        if (pos_ >= text_.size()) return false;
        if (text_[pos_] == '{') {
            ++pos_;
            // At each turn pos_ stands on a key's opening quote or on the closing brace. SkipSpace
            // and the comma step at the end of the body restore that.
            for (SkipSpace(); pos_ < text_.size() && text_[pos_] != '}';) {
                const std::string key = ReadString();
                SkipSpace();
                ++pos_;  // ':'
                SkipSpace();
                if (key == token) return true;
                SkipValue();
                SkipSpace();
                if (pos_ < text_.size() && text_[pos_] == ',') ++pos_;
                SkipSpace();
            }
            return false;
        }
        if (text_[pos_] == '[') {
            ++pos_;
            std::size_t index = 0;
            for (SkipSpace(); pos_ < text_.size() && text_[pos_] != ']'; ++index) {
                // Compared as text, so no token needs converting to a number. For token "1" in
                // [10, 20], index 0 fails, 10 and the comma are skipped, and pos_ stops at offset
                // 5, on the 2.
                if (std::to_string(index) == token) return true;
                SkipValue();
                SkipSpace();
                if (pos_ < text_.size() && text_[pos_] == ',') ++pos_;
                SkipSpace();
            }
        }
        return false;
    }

    void SkipSpace() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }

    // Leaves pos_ just past the closing quote. When pos_ is not on a quote it returns an empty
    // string and does not move.
    std::string ReadString() {
        std::string out;
        if (pos_ >= text_.size() || text_[pos_] != '"') return out;
        for (++pos_; pos_ < text_.size() && text_[pos_] != '"'; ++pos_) {
            if (text_[pos_] == '\\' && pos_ + 1 < text_.size()) ++pos_;  // keys with escapes are rare
            out += text_[pos_];
        }
        ++pos_;
        return out;
    }

    // Leaves pos_ just past the value, before any space or comma. Both kinds of bracket share one
    // counter, which is enough because the parser has already accepted the text.
    void SkipValue() {
        if (pos_ >= text_.size()) return;
        const char c = text_[pos_];
        if (c == '"') {
            ReadString();
        } else if (c == '{' || c == '[') {
            int depth = 0;
            for (; pos_ < text_.size(); ++pos_) {
                const char d = text_[pos_];
                if (d == '"') {
                    ReadString();
                    // ReadString stops past the closing quote and the loop will advance again.
                    // Without this step back, the brace that directly follows "b" in {"a":"b"}
                    // would be missed.
                    --pos_;
                } else if (d == '{' || d == '[') {
                    ++depth;
                } else if ((d == '}' || d == ']') && --depth == 0) {
                    ++pos_;
                    return;
                }
            }
        } else {
            // Numbers, true, false and null carry no end mark, so they run to the next space,
            // comma or closing bracket.
            while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_])) &&
                   text_[pos_] != ',' && text_[pos_] != '}' && text_[pos_] != ']')
                ++pos_;
        }
    }

    // A view only: the text must outlive the Locator.
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

bool ReadTextFile(const std::filesystem::path& path, const std::string& name, std::size_t maxBytes,
                  std::string& text, std::string& error) {
    ReadResult read = ReadWholeFile(path, maxBytes);
    switch (read.status) {
        case ReadStatus::Ok:
            text = std::move(read.contents);
            return true;
        case ReadStatus::Missing:
            error = name + ": " + ErrorText("cannot open file", "a file at this path");
            return false;
        case ReadStatus::TooLarge:
            error = name + ": " +
                    ErrorText("file is over the limit of " + std::to_string(maxBytes) + " bytes",
                              "a smaller file");
            return false;
        case ReadStatus::Failed:
            // The one status that reaches the general message below, which carries the reader's
            // own reason. On every failure `text` is left as it was.
            break;
    }
    error = name + ": " + ErrorText("cannot read it (" + read.error + ")", "a readable regular file");
    return false;
}

bool JsonDocument::ReadFile(const std::filesystem::path& path, std::string name, std::string& error,
                            const JsonLimits& limits) {
    std::string text;
    // A failed read returns before Parse, so the document keeps its earlier name, text and root.
    if (!ReadTextFile(path, name, limits.maxBytes, text, error)) return false;
    return Parse(std::move(text), std::move(name), error, limits);
}

std::string JsonDocument::LineColumn(std::size_t offset) const {
    // The qualifier is needed because this member hides the free function of the same name.
    return nc::LineColumn(text_, offset, firstLine_);
}

bool JsonDocument::Parse(std::string text, std::string name, std::string& error, const JsonLimits& limits,
                         int firstLine) {
    // Set before any check, since the messages below use the name and LineColumn reads the text
    // and first line. The root is reset too, so a refused text never leaves the previous
    // document's values behind.
    firstLine_ = firstLine;
    name_ = std::move(name);
    text_ = std::move(text);
    root_ = Json();
    if (text_.size() > limits.maxBytes) {
        error = name_ + ": " +
                ErrorText("file is over the limit of " + std::to_string(limits.maxBytes) + " bytes",
                          "a smaller file");
        return false;
    }
    // Must come before Json::parse. With the default limit 64 levels pass and 65 are refused.
    if (NestingDepth(text_) > limits.maxDepth) {
        error = name_ + ": " +
                ErrorText("nesting is deeper than " + std::to_string(limits.maxDepth) + " levels",
                          "at most " + std::to_string(limits.maxDepth) + " levels");
        return false;
    }
    try {
        root_ = Json::parse(text_);
    } catch (const Json::parse_error& e) {
        // The library counts bytes from 1 and LineColumn takes an offset from 0. For {"a":} the
        // error is at byte 6, offset 5, so the message says 1:6. This handler must precede the
        // next one, whose type is the base class.
        error = name_ + ":" + LineColumn(e.byte == 0 ? 0 : e.byte - 1) + ": " + SyntaxError(e.what());
        return false;
    } catch (const Json::exception& e) {
        // A number too large for any type ("1e999"): say where the first such token stands.
        std::string where = name_;
        const std::string what = e.what();
        const std::size_t open = what.find('\'');
        const std::size_t close = what.rfind('\'');
        std::string number = "a number";
        // Takes what stands between the first and last quote of the library's message. Without
        // such a pair the error keeps "a number" and the bare file name.
        if (open != std::string::npos && close > open) {
            number = what.substr(open + 1, close - open - 1);
            const std::size_t at = text_.find(number);
            if (at != std::string::npos) where += ":" + LineColumn(at);
        }
        error = where + ": " +
                ErrorText("number out of range: " + number, "a number within the range of a double");
        return false;
    }
    return true;
}

std::string JsonDocument::Place(const Json::json_pointer& at) const {
    // Scans the text from its start on each call, so keep it to error paths.
    const std::size_t offset = Locator(text_).Find(at);
    return offset == std::string_view::npos ? name_ : name_ + ":" + LineColumn(offset);
}

std::string JsonDocument::Error(const Json::json_pointer& at, std::string_view what,
                                std::string_view expected) const {
    return Place(at) + ": " + ErrorText(what, expected);
}

std::string ErrorText(std::string_view what, std::string_view expected) {
    std::string text(what);
    text += " (expected ";
    text += expected;
    text += ")";
    return text;
}

bool JsonToInt(const Json& j, int& out) {
    // Tested first because is_number_integer is also true for unsigned values, and one above the
    // int64 range would wrap when read as signed. `out` changes only on success.
    if (j.is_number_unsigned()) {
        const auto v = j.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
        out = static_cast<int>(v);
        return true;
    }
    if (j.is_number_integer()) {
        const auto v = j.get<std::int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
        out = static_cast<int>(v);
        return true;
    }
    if (j.is_number_float()) {
        const double d = j.get<double>();
        // The range is checked before the cast, which is undefined for values that do not fit. 1e3
        // is accepted as 1000; 2.5 is refused.
        if (!std::isfinite(d) || std::floor(d) != d || d < std::numeric_limits<int>::min() ||
            d > std::numeric_limits<int>::max())
            return false;
        out = static_cast<int>(d);
        return true;
    }
    return false;
}

bool JsonToFloat(const Json& j, float& out) {
    if (!j.is_number()) return false;
    // Read as a double so that the range can be tested before narrowing: 1e39 is refused. Whole
    // numbers are accepted, and digits beyond float precision are rounded.
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}

std::string DescribeValue(const Json& j) {
    switch (j.type()) {
        case Json::value_t::string: {
            const std::string& text = j.get_ref<const std::string&>();
            // Cut by bytes: 40 are shown whole, 41 become the first 40 and "...".
            return "the string '" + (text.size() > 40 ? text.substr(0, 40) + "..." : text) + "'";
        }
        case Json::value_t::array:
        case Json::value_t::object: {
            // A short value is clearer shown than named.
            const std::string text = j.dump();
            // The length is that of the compact dump, without spaces, so [1,2] counts as 5 and is
            // shown as it is.
            if (text.size() <= 24) return text;
            return j.is_array() ? "a list" : "an object";
        }
        default:
            return j.dump();
    }
}

}  // namespace nc
