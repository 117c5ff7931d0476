// Reading the translations folder: every language with the English keys, English where one falls short.
#include "engine/ui/Translations.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace nc::ui {
namespace {

// Loads a folder of text tables and looks them up by language code. Load reads the English file
// first, because the other tables are measured against its keys: a table that reads goes through
// Completed, one that does not is given the English texts. Everything is built in locals and moved
// into the members at the end, so an early return leaves tables, faults and language untouched.
constexpr std::string_view kReference = "en";

// The table with the reference's keys: a text it lacks is the reference's, and a key the
// reference does not have is dropped. One fault per key either way.
StringTable Completed(const StringTable& reference, const StringTable& table,
                      std::vector<std::string>& faults) {
    // With English keys a and b and a table holding b and c, the result has a in English, b from
    // the table and no c, with two faults.
    std::map<std::string, std::string> texts;
    for (const auto& [key, text] : reference.Texts()) {
        const std::string* own = table.Find(key);
        if (!own) faults.push_back(table.FileName() + ": no text for key '" + key + "'; shown in English");
        texts[key] = own ? *own : text;
    }
    for (const auto& [key, text] : table.Texts())
        if (!reference.Find(key))
            faults.push_back(table.FileName() + ": key '" + key + "' is not in " + reference.FileName() +
                             " (stale, or to be added there first); ignored");
    return StringTable(table.FileName(), std::move(texts));
}

}  // namespace

bool Translations::Load(const std::filesystem::path& folder, std::string& error) {
    const std::string name = folder.filename().string();
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // If the folder cannot be opened the iterator starts at its end, the loop body does not run,
    // and ec is read below.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    if (ec) {
        error = name + ": " + ec.message();
        return false;
    }
    std::sort(files.begin(), files.end());  // the same first complaint on every machine
    const auto english =
        std::find_if(files.begin(), files.end(), [](const auto& f) { return f.stem() == kReference; });
    if (english == files.end()) {
        error = name + ": no en.json, the texts every other language translates";
        return false;
    }
    StringTable reference;
    if (!reference.Load(*english, error)) return false;
    std::vector<std::string> faults;
    std::map<std::string, StringTable, std::less<>> tables;
    for (const std::filesystem::path& file : files) {
        StringTable table;
        std::string why;
        if (file == *english) {
            table = reference;
        } else if (table.Load(file, why)) {
            table = Completed(reference, table, faults);
        } else {
            faults.push_back(why + "; the whole language is shown in English");
            table = StringTable((folder.filename() / file.filename()).string(), reference.Texts());
        }
        tables.emplace(file.stem().string(), std::move(table));
    }
    for (const std::string& fault : faults) Log::Error(fault);
    tables_ = std::move(tables);
    faults_ = std::move(faults);
    // A reload goes back to English, whose table was just stored, so Current() finds one.
    current_ = kReference;
    return true;
}

const StringTable* Translations::Find(std::string_view code) const {
    // The pointer leads into tables_, so it must not be kept across a successful Load.
    const auto found = tables_.find(code);
    return found == tables_.end() ? nullptr : &found->second;
}

bool Translations::SetCurrent(std::string_view code) {
    // Refusing an unknown code here keeps Current() from turning null.
    if (!Find(code)) return false;
    current_ = code;
    return true;
}

}  // namespace nc::ui
