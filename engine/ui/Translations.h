// The interface's texts in every language the content ships: one StringTable per file of the
// translations folder, by language code, each holding exactly the English file's keys.
#pragma once

#include "engine/ui/StringTable.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace nc::ui {

class Translations {
public:
    // Reads every CODE.json of the folder. False, keeping what it had, when the folder cannot be
    // listed or en.json, the texts every other language translates, is missing or damaged. Another
    // language's faults are logged and kept in Faults(), one line each, and the game still starts:
    // a damaged file shows English, a key it lacks shows the English text ("no text for key"), and
    // a key English does not have (a stale key a translator would keep translating) is dropped.
    bool Load(const std::filesystem::path& folder, std::string& error);
    const std::vector<std::string>& Faults() const { return faults_; }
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
    std::vector<std::string> faults_;
};

}  // namespace nc::ui
