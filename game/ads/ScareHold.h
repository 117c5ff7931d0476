// Scares mark the moment they happen, so that no interstitial follows one too closely.
#pragma once

#include <string_view>

namespace nc {

class Component;

// How long after a scare an interstitial is dropped rather than shown.
inline constexpr double kNoInterstitialAfterScareSeconds = 10.0;

// Marks a scare (lights out, the jump scare, the creature's sighting and catch, the death screen)
// at this moment of game time; traced as {"ev": "scare", "what": WHAT}.
void MarkScare(Component& by, std::string_view what);

}  // namespace nc
