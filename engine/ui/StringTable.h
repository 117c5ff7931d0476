// The interface's texts in one language, by key: labels that name a key show its text, so that a
// translator edits one file per language and never a scene.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>

namespace nc {
class Component;
}

namespace nc::ui {

class StringTable {
public:
    StringTable() = default;
    StringTable(std::string fileName, std::map<std::string, std::string> texts)
        : fileName_(std::move(fileName)), texts_(std::move(texts)) {}

    // Reads a file of {"key": "text", ...}; false with "folder/file:line:column: what" in `error`.
    bool Load(const std::filesystem::path& file, std::string& error);
    const std::string* Find(const std::string& key) const;
    const std::string& FileName() const { return fileName_; }
    const std::map<std::string, std::string>& Texts() const { return texts_; }

private:
    std::string fileName_;
    std::map<std::string, std::string> texts_;
};

// The text for a label's key from the engine's current language (Translations); with no
// translations (tools, tests) the label keeps what it has. A key the table lacks is an error naming
// the file, the key and the label.
void ResolveTextKey(const Component& label, const std::string& key, std::string& text);

}  // namespace nc::ui
