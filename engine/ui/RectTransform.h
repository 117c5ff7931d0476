// Where an interface element sits in its parent's rectangle: anchors, pivot, offset and size, in
// reference pixels that the canvas scales.
#pragma once

#include "engine/core/Object.h"
#include "engine/ui/UiDraw.h"

namespace nc::ui {

// A RectTransform's values on their own, as a movable control keeps its authored place.
struct RectValues {
    Vec2 anchorMin, anchorMax, pivot, offset, size;
    UiRect Place(const UiRect& parent, float scale) const;
};

// Coordinates run from the parent's top left, y down: anchor (0, 0) is the top left corner and
// (1, 1) the bottom right.
class RectTransform : public Component {
    NC_COMPONENT_BODY(RectTransform)
public:
    NC_FIELD(Vec2, anchorMin){0.5f, 0.5f};
    NC_FIELD(Vec2, anchorMax){0.5f, 0.5f};
    NC_FIELD(Vec2, pivot){0.5f, 0.5f};
    // From the anchors' reference point to the pivot.
    NC_FIELD(Vec2, offset){0.0f, 0.0f};
    // Added to the span between the anchors (the whole size when both anchors meet).
    NC_FIELD(Vec2, size){100.0f, 100.0f};

    UiRect Place(const UiRect& parent, float scale) const { return Values().Place(parent, scale); }
    RectValues Values() const { return {anchorMin, anchorMax, pivot, offset, size}; }
    void SetValues(const RectValues& v);
};

}  // namespace nc::ui
