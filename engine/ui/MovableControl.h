// A touch control the player may move and resize. Its place in the scene is its default; the
// touch layout's placement under its name, when there is one, replaces it, held on the screen.
#pragma once

#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TouchLayout.h"
#include "engine/ui/UiDraw.h"
#include "engine/ui/UiLayoutListener.h"

#include <optional>
#include <string>

namespace nc::ui {

class Canvas;

// On a direct child of the controls' canvas, beside its RectTransform.
class MovableControl : public Component, public UiLayoutListener {
    NC_COMPONENT_BODY(MovableControl)
public:
    NC_FIELD(std::string, id);                    // the name its placement goes by
    NC_FIELD(bool, keepAspect) = true;            // false: width and height change apart
    NC_FIELD(SceneObject*, editFrame) = nullptr;  // shown while the controls are being laid out

    void OnCreate() override;
    void BeforeLayout() override;

    // Where it sits now (its default when the layout has nothing for it), on this screen.
    TouchPlacement Current() const;
    // Its rectangle in pixels at `placement`.
    UiRect RectAt(const TouchPlacement& placement) const;
    // `placement` held to the size limits and the screen.
    TouchPlacement Clamped(const TouchPlacement& placement) const;
    // Puts it at `placement`, held to the size limits and the screen, at once for every view.
    void Place(TouchPlacement placement);
    // The layout's placement as it is, none for the authored place; and putting one back as it was.
    std::optional<TouchPlacement> Placement() const;
    void SetPlacement(const std::optional<TouchPlacement>& placement);
    // The player let go: the layout's listeners keep the placement.
    void Commit();
    Vec2 Screen() const;

private:
    float CanvasScale() const;
    Vec2 Unit() const;  // its size in pixels at scale 1
    TouchLayout* Layout() const;

    RectTransform* rect_ = nullptr;
    Canvas* canvas_ = nullptr;
    RectValues authored_{};
};

}  // namespace nc::ui
