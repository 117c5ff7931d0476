// The controls page: remapping each action's key and gamepad button (refusing a key another action
// holds), a reset to the defaults, sprint hold or toggle, inverted look and the field of view, all
// kept in the preference store and applied to the player when the scene has one.
#pragma once

#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "game/player/PlayerInputs.h"
#include "game/settings/ControlBindingRow.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace nc {

class ControlsSettingsManager : public Component {
    NC_COMPONENT_BODY(ControlsSettingsManager)
public:
    NC_FIELD(std::vector<ControlBindingRow*>, rows);
    NC_FIELD(SceneObject*, capturePanel) = nullptr;  // shown while waiting for a key or button
    NC_FIELD(ui::TextLabel*, capturePrompt) = nullptr;
    NC_FIELD(ui::TextLabel*, message) = nullptr;  // why a key was refused
    NC_FIELD(ui::TextLabel*, sprintModeText) = nullptr;
    NC_FIELD(ui::TextLabel*, invertLookText) = nullptr;
    NC_FIELD(ui::Slider*, fovSlider) = nullptr;
    NC_FIELD(ui::TextLabel*, fovTextValue) = nullptr;
    NC_FIELD(float, defaultFieldOfView) = 62.0f;      // the player camera's, in a scene without one
    NC_FIELD(PlayerInputs*, playerInputs) = nullptr;  // none in the main menu
    NC_FIELD(Camera*, playerCamera) = nullptr;
    NC_FIELD(SceneObject*, touchLayoutEditor) = nullptr;  // the touch controls laid out over the screen
    NC_FIELD(bool, sprintToggles) = false;
    NC_FIELD(bool, invertLook) = false;
    NC_FIELD(float, fieldOfView) = 62.0f;

    static constexpr const char* kSprintToggleKey = "sprinttoggle";
    static constexpr const char* kInvertLookKey = "invertlook";
    static constexpr const char* kFieldOfViewKey = "fov";
    static constexpr float kMinFieldOfView = 60.0f;
    static constexpr float kMaxFieldOfView = 100.0f;

    void OnStart() override;
    void Tick() override;

    void WaitForKey(int row);     // a row's key button
    void WaitForButton(int row);  // a row's gamepad button
    void CancelWait();            // Escape or B while waiting
    void ResetBindings();
    void ToggleSprintMode();
    void ToggleInvertLook();
    void SetFieldOfView();  // the slider's change handler
    void OpenTouchLayout();
    void CloseTouchLayout();  // Done, Escape or B

private:
    struct Wait {
        int row = 0;
        bool gamepad = false;
        std::int64_t frame = 0;  // the press that opened the wait is not its answer
    };
    void StartWait(int row, bool gamepad);
    void Answer(const std::optional<std::string>& refusedBy);  // refusedBy: the action holding it
    void RefreshRows();
    void RefreshToggles();
    void ShowFieldOfView();
    void ApplyToPlayer();
    void ShowMessage(const std::string& text);
    const ControlBindingRow* RowOf(const std::string& action) const;

    std::optional<Wait> wait_;
};

}  // namespace nc
