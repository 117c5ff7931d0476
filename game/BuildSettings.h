// Per-build identity of the game: store address scheme, studio page and ad game id. The studio
// page and the game id are build settings (NC_DEVELOPER_PAGE_URL, NC_AD_GAME_ID in CMake).
#pragma once

#include <string_view>

#ifndef NC_DEVELOPER_PAGE_URL
#define NC_DEVELOPER_PAGE_URL "https://nightcall-studio.example/games"
#endif
#ifndef NC_AD_GAME_ID
#define NC_AD_GAME_ID "4817352"
#endif

namespace nc {

// Addresses of this scheme open the platform's app store; OpenUrl accepts them besides https.
inline constexpr std::string_view kStoreScheme = "market://";
// The studio's page of games; a release build sets the address of the live page.
inline constexpr std::string_view kDeveloperPageUrl = NC_DEVELOPER_PAGE_URL;
// The game id the ad service is initialised with; a release build sets the studio's own.
inline constexpr std::string_view kAdGameId = NC_AD_GAME_ID;

}  // namespace nc
