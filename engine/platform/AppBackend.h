// What the application services need from the platform library; implemented in SdlApp.cpp.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nc::AppBackend {

// Hands the address to the platform; on failure ERROR says why.
bool OpenUrl(const std::string& url, std::string& error);
// The platform's preferred languages, most preferred first, as the library reports them.
std::vector<std::string> PreferredLanguages();

}  // namespace nc::AppBackend
