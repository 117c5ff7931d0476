// What the application services need from the platform library, and the preference and program
// folders it names; implemented in SdlApp.cpp.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace nc::AppBackend {

// Hands the address to the platform; on failure ERROR says why.
bool OpenUrl(const std::string& url, std::string& error);
// The platform's preferred languages, most preferred first, as the library reports them.
std::vector<std::string> PreferredLanguages();

}  // namespace nc::AppBackend

namespace nc {

// The platform's folder for this game's preferences, created if missing; empty (and logged)
// when the platform has none, which gives a store that lives only in memory.
std::filesystem::path DefaultPrefsFolder();

// The folder the running program's file is in, every link resolved; empty when the platform cannot
// say.
std::filesystem::path ProgramFolder();

}  // namespace nc
