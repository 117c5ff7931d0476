// The interface's texts in every language the content ships: one StringTable per file of the
// translations folder, by language code, each holding exactly the English file's keys.
#pragma once

#include "engine/ui/StringTable.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace nc::ui {

class Translations {
public:
    // Reads every CODE.json of the folder. False, with one line per fault in `error`, when a file
    // cannot be read, when there is no en.json, or when a file lacks a key of en.json ("no text for
    // key") or has one en.json does not (a stale key a translator would keep translating).
    bool Load(const std::filesystem::path& folder, std::string& error);
    const StringTable* Find(std::string_view code) const;
    // The table labels resolve their keys to when they are created: English until the game
    // chooses another language, so that a page shown for the first time later shows the language
    // chosen meanwhile.
    const StringTable* Current() const { return Find(current_); }
    // False, changing nothing, for a code with no table.
    bool SetCurrent(std::string_view code);

private:
    std::map<std::string, StringTable, std::less<>> tables_;
    std::string current_ = "en";
};

}  // namespace nc::ui
