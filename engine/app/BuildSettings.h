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
// The studio's page of games (the default is a placeholder until the studio's own page is live).
inline constexpr std::string_view kDeveloperPageUrl = NC_DEVELOPER_PAGE_URL;
// The game id the ad service is initialised with (the default is the studio's placeholder account).
inline constexpr std::string_view kAdGameId = NC_AD_GAME_ID;

}  // namespace nc
