// Application services the game asks the platform for: quit, open an address, system language.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace nc {

// The frame loop ends once a quit is requested; the first request is traced.
void RequestQuit();
bool QuitRequested();

// True for https:// addresses with a host, and addresses of the store scheme (BuildSettings.h).
// Refused: any other scheme, no host, user info before the host ("@"), whitespace, control
// characters and anything outside printable ASCII (which is how look-alike addresses are made).
bool IsAllowedUrl(std::string_view url);

// Opens an allowed address in the platform's browser or store, never through a shell. A refused
// one is logged and false. Headless and test runs turn opening off: the address is still checked
// and traced, and counts as opened.
bool OpenUrl(std::string_view url);
void SetUrlOpeningEnabled(bool enabled);

// The player's language as a two-letter lowercase code: the override if one is set, else the
// platform's first preferred language, else "en".
std::string SystemLanguage();
// Sets the override (from --lang). Returns false, changing nothing, unless CODE is two ASCII
// letters (either case); an empty CODE clears the override.
bool OverrideSystemLanguage(std::string code);

// The platform's folder for this game's preferences, created if missing; empty (and logged)
// when the platform has none, which gives a store that lives only in memory.
std::filesystem::path DefaultPrefsFolder();

}  // namespace nc
