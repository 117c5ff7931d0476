// Reading the translations folder and checking that every language has the same keys.
#include "engine/ui/Translations.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace nc::ui {
namespace {

// Load builds and checks all the tables in a local map and replaces the members only at the end,
// so a failed load leaves the earlier languages and the current choice in place. Find and
// SetCurrent then work on that map by language code.
constexpr std::string_view kReference = "en";

// One line per key the reference has and `table` lacks, and per key it has that the reference
// does not.
void CompareKeys(const StringTable& reference, const StringTable& table, std::string& faults) {
    auto say = [&](std::string line) {
        if (!faults.empty()) faults += '\n';
        faults += line;
    };
    for (const auto& [key, text] : reference.Texts())
        if (!table.Find(key)) say(table.FileName() + ": no text for key '" + key + "'");
    for (const auto& [key, text] : table.Texts())
        if (!reference.Find(key))
            say(table.FileName() + ": key '" + key + "' is not in " + reference.FileName() +
                " (stale, or to be added there first)");
}

}  // namespace

bool Translations::Load(const std::filesystem::path& folder, std::string& error) {
    const std::string name = folder.filename().string();
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With `ec` given, a folder that cannot be opened yields no entries instead of throwing, so
    // the error is checked after the loop.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    if (ec) {
        error = name + ": " + ec.message();
        return false;
    }
    std::sort(files.begin(), files.end());  // the same first complaint on every machine
    std::map<std::string, StringTable, std::less<>> tables;
    for (const std::filesystem::path& file : files) {
        StringTable table;
        if (!table.Load(file, error)) return false;
        // The file name without its extension is the code: fr.json is found as "fr".
        tables.emplace(file.stem().string(), std::move(table));
    }
    const auto reference = tables.find(kReference);
    if (reference == tables.end()) {
        error = name + ": no en.json, the texts every other language translates";
        return false;
    }
    std::string faults;
    // Faults of all the tables are gathered before failing, so one run reports them together;
    // English compared with itself adds none.
    for (const auto& [code, table] : tables) CompareKeys(reference->second, table, faults);
    if (!faults.empty()) {
        error = faults;
        return false;
    }
    tables_ = std::move(tables);
    // A reload goes back to English, the one code certain to be in the new tables.
    current_ = kReference;
    return true;
}

const StringTable* Translations::Find(std::string_view code) const {
    // The pointer returned leads into `tables_`, so it does not outlive the next successful Load.
    const auto found = tables_.find(code);
    return found == tables_.end() ? nullptr : &found->second;
}

bool Translations::SetCurrent(std::string_view code) {
    if (!Find(code)) return false;
    current_ = code;
    return true;
}

}  // namespace nc::ui
