// Where the player has put each on-screen control: a placement per named control, kept for the
// whole run so that every scene's controls, and a change made while they are shown, agree at once.
#pragma once

#include "engine/core/Math.h"

#include <map>
#include <string>
#include <string_view>

namespace nc::ui {

// A control's centre as a share of the screen (0..1, y down) and its width and height as
// multiples of its authored size.
struct TouchPlacement {
    Vec2 center{0.5f, 0.5f};
    Vec2 scale{1.0f, 1.0f};
    bool operator==(const TouchPlacement&) const = default;
};

inline constexpr float kTouchMinScale = 0.5f;
inline constexpr float kTouchMaxScale = 2.0f;

// Holds `p` to the size limits and wholly on the screen (centred where it cannot fit). `unit` is the
// control's size in pixels at scale 1; `keepAspect` makes both scales one.
TouchPlacement ClampPlacement(TouchPlacement p, Vec2 unit, Vec2 screen, bool keepAspect);

// The interface module provides one: Context().Find<ui::TouchLayout>().
class TouchLayout {
public:
    // Null: the control sits where its scene put it.
    const TouchPlacement* Find(std::string_view control) const;
    void Set(const std::string& control, TouchPlacement placement);
    void Clear(std::string_view control);

private:
    std::map<std::string, TouchPlacement, std::less<>> placements_;
};

// Components that keep the layout (the game's store) hear when the player has finished moving or
// resizing a control.
class TouchLayoutListener {
public:
    virtual ~TouchLayoutListener() = default;
    virtual void TouchLayoutChanged(const std::string& control) = 0;
};

}  // namespace nc::ui
