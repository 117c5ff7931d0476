// Per-build identity of the game: store address scheme, studio page and ad game id.
#pragma once

#include <string_view>

namespace nc {

// Addresses of this scheme open the platform's app store; OpenUrl accepts them besides https.
inline constexpr std::string_view kStoreScheme = "market://";
// The studio's page of games (placeholder until the studio's own page is live).
inline constexpr std::string_view kDeveloperPageUrl = "https://nightcall-studio.example/games";
// The game id the ad service is initialised with (placeholder of the studio's account).
inline constexpr std::string_view kAdGameId = "4817352";

}  // namespace nc
