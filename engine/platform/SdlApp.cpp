// SDL side of the application services: opening addresses, preferred locales, the pref path, the
// program's folder.
#include "engine/platform/AppBackend.h"

#include "engine/core/Log.h"

#include <SDL.h>

namespace nc {

bool AppBackend::OpenUrl(const std::string& url, std::string& error) {
    // SDL hands the address to the platform opener as one argument, with no shell in between.
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    error = SDL_GetError();
    return false;
}

std::vector<std::string> AppBackend::PreferredLanguages() {
    std::vector<std::string> languages;
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (locales == nullptr) return languages;
    for (const SDL_Locale* locale = locales; locale->language != nullptr; ++locale) {
        languages.emplace_back(locale->language);
    }
    SDL_free(locales);
    return languages;
}

std::filesystem::path DefaultPrefsFolder() {
    char* path = SDL_GetPrefPath("nightcall", "nightcall");
    if (path == nullptr) {
        Log::Warning(std::string("app: the platform offers no preference folder (") + SDL_GetError() +
                     "); settings will not be saved");
        return {};
    }
    std::filesystem::path folder(path);
    SDL_free(path);
    return folder;
}

std::filesystem::path ProgramFolder() {
    char* path = SDL_GetBasePath();
    if (path == nullptr) return {};
    std::filesystem::path folder(path);
    SDL_free(path);
    return folder;
}

}  // namespace nc
