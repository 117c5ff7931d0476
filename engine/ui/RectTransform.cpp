// Rect layout.
#include "engine/ui/RectTransform.h"

#include "engine/core/Register.h"

namespace nc::ui {

// Finds the anchors' span in the parent, adds the scaled size, and sets the rectangle around its
// pivot. With a parent 800 wide at x 0, both anchors and pivot at 0.5, no offset, size 100 and
// scale 2, the width is 200 and x is 300.
UiRect RectValues::Place(const UiRect& parent, float scale) const {
    const float minX = parent.x + parent.width * anchorMin.x, maxX = parent.x + parent.width * anchorMax.x;
    const float minY = parent.y + parent.height * anchorMin.y, maxY = parent.y + parent.height * anchorMax.y;
    const float width = maxX - minX + size.x * scale, height = maxY - minY + size.y * scale;
    const float pivotX = minX + (maxX - minX) * pivot.x + offset.x * scale;
    const float pivotY = minY + (maxY - minY) * pivot.y + offset.y * scale;
    return {pivotX - width * pivot.x, pivotY - height * pivot.y, width, height};
}

void RectTransform::SetValues(const RectValues& v) {
    anchorMin = v.anchorMin;
    anchorMax = v.anchorMax;
    pivot = v.pivot;
    offset = v.offset;
    size = v.size;
}

NC_COMPONENT(RectTransform)

}  // namespace nc::ui
