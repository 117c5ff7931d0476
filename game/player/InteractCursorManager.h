// The interaction cursor: a centre-screen mark with two looks (a faint dot, and the interact sign
// while the view rests on something usable), the touch interact button shown with the second, and
// the cursor's canvas shown exactly while the player may move.
#pragma once

#include "engine/core/Object.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"

#include <memory>

namespace nc {

class InteractCursorManager : public Component {
    NC_COMPONENT_BODY(InteractCursorManager)
public:
    NC_FIELD(SceneObject*, mobileInteractBtn) = nullptr;
    NC_FIELD(ui::Image*, cursor) = nullptr;
    NC_FIELD(std::shared_ptr<Texture2D>, defaultCursorImg);
    NC_FIELD(std::shared_ptr<Texture2D>, interactImage);
    NC_FIELD(SceneObject*, cursorCanvas) = nullptr;

    static constexpr float kInteractScale = 0.7f;
    // Negative: the default picture is drawn tiny and mirrored on both axes.
    static constexpr float kDefaultScale = -0.04f;

    void OnCreate() override;
    void Tick() override;
    void OnInteract();
    void OutInteract();
    void ToggleInteracteCursor(bool show);
    void TogglePhoneInteractButton(bool show) { mobileInteractBtn->SetActive(show); }

private:
    Vec2 fullSize_{};  // the cursor's size as laid out, which the scale multiplies
};

}  // namespace nc
