// The game's interface look in one place: fonts, colours and the generated art (tools/gen-ui-art).
#pragma once

#include "engine/core/Math.h"

namespace nc::ui {

inline constexpr const char* kStyleFont = "fonts/DejaVuSans.ttf";
inline constexpr const char* kStyleFontBold = "fonts/DejaVuSans-Bold.ttf";

// Linear colours: a bone-white text, a dried-blood accent, near-black panels.
inline constexpr Color kStyleTextColor{0.80f, 0.76f, 0.68f, 1.0f};
inline constexpr Color kStyleAccentColor{0.45f, 0.02f, 0.02f, 1.0f};
inline constexpr Color kStylePanelColor{0.012f, 0.010f, 0.010f, 0.92f};
// The frame around the widget that keys and gamepads have focused.
inline constexpr Color kStyleFocusColor{0.85f, 0.10f, 0.06f, 0.95f};

}  // namespace nc::ui
