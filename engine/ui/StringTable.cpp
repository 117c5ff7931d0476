// Reading a language's texts and resolving labels' keys.
#include "engine/ui/StringTable.h"

#include "engine/core/Context.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/ui/Translations.h"

namespace nc::ui {
namespace {

// A JSON pointer to a member of the root, with '~' and '/' escaped as pointers require.
Json::json_pointer PointerTo(const std::string& key) {
    std::string escaped;
    // Escaping one character at a time keeps the '~' of a new "~1" from being escaped again:
    // "a/b~" becomes "a~1b~0".
    for (char c : key) escaped += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    return Json::json_pointer("/" + escaped);
}

}  // namespace

bool StringTable::Load(const std::filesystem::path& file, std::string& error) {
    JsonDocument doc;
    // Named as a translator knows it: "translations/en.json".
    if (!doc.ReadFile(file, (file.parent_path().filename() / file.filename()).string(), error)) return false;
    if (!doc.Root().is_object()) {
        error = doc.Error(Json::json_pointer(), "", "expected an object of key and text pairs");
        return false;
    }
    // Collected apart from texts_, so a bad entry halfway leaves the previous language's texts and
    // file name whole.
    std::map<std::string, std::string> texts;
    for (const auto& [key, value] : doc.Root().items()) {
        if (!value.is_string()) {
            error = doc.Error(PointerTo(key), key, "expected a text");
            return false;
        }
        texts[key] = value.get<std::string>();
    }
    texts_ = std::move(texts);
    fileName_ = doc.Name();
    return true;
}

const std::string* StringTable::Find(const std::string& key) const {
    const auto found = texts_.find(key);
    // Points into the table, so it must not be kept across a later successful Load.
    return found == texts_.end() ? nullptr : &found->second;
}

void ResolveTextKey(const Component& label, const std::string& key, std::string& text) {
    // A label without a key keeps its own text, as does one with a key while no language is
    // current.
    if (key.empty()) return;
    const Translations* translations = label.Context().Find<Translations>();
    const StringTable* table = translations ? translations->Current() : nullptr;
    if (!table) return;
    if (const std::string* found = table->Find(key)) {
        text = *found;
        return;
    }
    std::string message = table->FileName();
    message.append(": no text for key '").append(key).append("' (").append(label.Owner().Path()).append(")");
    Log::Error(message);
    // The key itself is shown, so the gap is visible on screen as well as in the log.
    text = key;
}

}  // namespace nc::ui
