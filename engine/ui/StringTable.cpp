// Reading a language's texts and resolving labels' keys.
#include "engine/ui/StringTable.h"

#include "engine/core/Context.h"
#include "engine/core/Schema.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/ui/Translations.h"

namespace nc::ui {
namespace {

// A JSON pointer to a member of the root, with '~' and '/' escaped as pointers require.
}  // namespace

bool StringTable::Load(const std::filesystem::path& file, std::string& error) {
    JsonDocument doc;
    // Named as a translator knows it: "translations/en.json".
    if (!doc.ReadFile(file, (file.parent_path().filename() / file.filename()).string(), error)) return false;
    SchemaReader reader(doc);
    std::map<std::string, std::string> texts;
    if (!reader.ReadRoot(texts)) {
        error = reader.Error();
        return false;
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
