// Per-build identity of the game: the studio page and the ad game id, build settings of the game
// (NC_DEVELOPER_PAGE_URL, NC_AD_GAME_ID in CMake). The engine knows neither: the main menu opens the
// page and the mediated ads initialise the ad service with the id.
#pragma once

#include <string_view>

#ifndef NC_DEVELOPER_PAGE_URL
#define NC_DEVELOPER_PAGE_URL "https://nightcall-studio.example/games"
#endif
#ifndef NC_AD_GAME_ID
#define NC_AD_GAME_ID "4817352"
#endif

namespace nc {

// The studio's page of games; a release build sets the address of the live page.
inline constexpr std::string_view kDeveloperPageUrl = NC_DEVELOPER_PAGE_URL;
// The game id the ad service is initialised with; a release build sets the studio's own.
inline constexpr std::string_view kAdGameId = NC_AD_GAME_ID;

}  // namespace nc
