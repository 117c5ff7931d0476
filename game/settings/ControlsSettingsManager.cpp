// Remapping through the engine's binding map, the sprint, look and view settings, and their store.
#include "game/settings/ControlsSettingsManager.h"

#include "engine/core/Context.h"
#include "engine/core/Register.h"
#include "engine/input/InputBindings.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/StringTable.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace nc {

// Remapping is a small state machine around wait_: WaitForKey or WaitForButton opens a wait, Tick
// takes the first suitable press in a later frame, and Answer either stores the new binding or
// names the action that already holds it. The sprint, look and view settings take a shorter path,
// in which each handler changes its field, stores it, refreshes its label and copies it to the
// player. OnStart loads both kinds, and a scene without input skips the bindings only.
NC_COMPONENT(ControlsSettingsManager, NC_OP(WaitForKey), NC_OP(WaitForButton), NC_OP(CancelWait),
             NC_OP(ResetBindings), NC_OP(ToggleSprintMode), NC_OP(ToggleInvertLook), NC_OP(SetFieldOfView),
             NC_OP(OpenTouchLayout), NC_OP(CloseTouchLayout))

namespace {

// The cast to unsigned char is needed because std::toupper is undefined for negative values, which
// a plain char may hold.
std::string Upper(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// A binding as the page shows it: its first key or button, or a dash for none.
std::string KeyText(const Binding& b) {
    return b.keys.empty() ? "-" : Upper(KeyName(b.keys.front()));
}
std::string ButtonText(const Binding& b) {
    return b.buttons.empty() ? "-" : Upper(GamepadButtonName(b.buttons.front()));
}

// The label keeps the key as well as the resolved text, which is why ShowMessage has to clear the
// key before it writes a composed line.
void ShowKey(ui::TextLabel* label, const std::string& key) {
    if (!label) return;
    label->textKey = key;
    ui::ResolveTextKey(*label, key, label->text);
}

}  // namespace

void ControlsSettingsManager::OnStart() {
    Prefs& prefs = Context().Get<Prefs>();
    // A scene run without input (a tool, a test of something else) has no bindings to show.
    if (Input* input = Context().Find<Input>()) {
        // The rows define their actions before Restore runs, so the player's stored bindings are
        // applied over the defaults and not the other way round.
        for (const ControlBindingRow* row : rows)
            if (row) row->DefineAction(input->Bindings());
        input->Bindings().Restore(prefs);
        RefreshRows();
    }
    sprintToggles = prefs.GetInt(kSprintToggleKey, 0) != 0;
    invertLook = prefs.GetInt(kInvertLookKey, 0) != 0;
    // The camera's own angle is the default when nothing is stored, so it has to be read before
    // ApplyToPlayer overwrites it below.
    const float sceneDefault = playerCamera ? playerCamera->fieldOfView : defaultFieldOfView;
    // A hand-edited store may hold anything: the view stays within what the slider offers.
    fieldOfView = std::clamp(prefs.GetFloat(kFieldOfViewKey, sceneDefault), kMinFieldOfView, kMaxFieldOfView);
    if (fovSlider) fovSlider->SetValue(fieldOfView);
    ShowFieldOfView();
    RefreshToggles();
    ApplyToPlayer();
    if (capturePanel) capturePanel->SetActive(false);
}

// An open wait is dropped first, or a key pressed in the editor could be taken as its answer.
void ControlsSettingsManager::OpenTouchLayout() {
    CancelWait();
    if (touchLayoutEditor) touchLayoutEditor->SetActive(true);
}

void ControlsSettingsManager::CloseTouchLayout() {
    if (touchLayoutEditor) touchLayoutEditor->SetActive(false);
    // Escape closes the editor only: the pause menu's own shortcut does not answer it too.
    if (Input* input = Context().Find<Input>()) input->Bindings().SuspendThrough(input->Frame());
}

void ControlsSettingsManager::Tick() {
    // The frame that opened the wait is skipped, because the press that activated the button is
    // still new in it and would be bound at once.
    if (!wait_ || Context().time.frameCount == wait_->frame) return;
    // The page closed under the wait (a scene script, a menu's own key): nothing waits any more.
    if (capturePanel && !capturePanel->ActiveInHierarchy()) return CancelWait();
    // StartWait accepts any row number, so the range and the null entry are checked here before
    // the row is used.
    if (wait_->row < 0 || wait_->row >= static_cast<int>(rows.size()) ||
        !rows[static_cast<std::size_t>(wait_->row)])
        return CancelWait();
    const ControlBindingRow& row = *rows[static_cast<std::size_t>(wait_->row)];
    InputBindings& bindings = Context().Get<Input>().Bindings();
    const Input& input = Context().Get<Input>();
    // The answer's press lands on the page only: the suspension outlasts this frame.
    bindings.SuspendThrough(input.Frame() + 1);
    // Escape and B answer the wait's own back action, which cancels it.
    if (!wait_->gamepad) {
        // A key wait looks at keys only and a gamepad wait at buttons only, so a press on the
        // other device leaves the wait open.
        if (const auto key = input.FirstKeyDown(); key && *key != Key::Escape)
            Answer(bindings.BindKey(row.action, *key));
    } else if (const auto button = input.FirstGamepadButtonDown(); button && *button != GamepadButton::B) {
        Answer(bindings.BindButton(row.action, *button));
    }
}

void ControlsSettingsManager::WaitForKey(int row) {
    StartWait(row, false);
}

void ControlsSettingsManager::WaitForButton(int row) {
    StartWait(row, true);
}

// A new wait replaces one already open. The suspension reaches one frame ahead, and Tick renews it
// while the wait lasts: opened in input frame 100 it runs through 101, and the Tick of 101 extends
// it to 102. When the wait ends the renewals stop and the suspension runs out by itself.
void ControlsSettingsManager::StartWait(int row, bool gamepad) {
    wait_ = Wait{row, gamepad, Context().time.frameCount};
    if (Input* input = Context().Find<Input>()) input->Bindings().SuspendThrough(input->Frame() + 1);
    ShowMessage("");
    ShowKey(capturePrompt, gamepad ? "controls.press_button" : "controls.press_key");
    if (capturePanel) capturePanel->SetActive(true);
}

// Does no harm when nothing is waiting, so other operations call it first without checking.
void ControlsSettingsManager::CancelWait() {
    wait_.reset();
    if (capturePanel) capturePanel->SetActive(false);
}

// The wait ends on a refusal too, so the player has to start a new one to try another key.
// refusedBy holds the action that has the key or button; empty means the binding was accepted.
void ControlsSettingsManager::Answer(const std::optional<std::string>& refusedBy) {
    CancelWait();
    if (refusedBy) {
        // The name starts as the raw action, which is what the message shows when no row on the
        // page stands for it.
        std::string taken, name = *refusedBy;
        ui::ResolveTextKey(*this, "controls.taken", taken);
        if (const ControlBindingRow* owner = RowOf(*refusedBy))
            ui::ResolveTextKey(*this, owner->labelKey, name);
        ShowMessage(taken + " " + name);
        return;
    }
    Context().Get<Input>().Bindings().Store(Context().Get<Prefs>());
    RefreshRows();
}

// The wait is cancelled before the reset so that a later press cannot change the fresh defaults.
// The result is stored at once, replacing the player's earlier choices.
void ControlsSettingsManager::ResetBindings() {
    CancelWait();
    InputBindings& bindings = Context().Get<Input>().Bindings();
    bindings.ResetAll();
    bindings.Store(Context().Get<Prefs>());
    ShowMessage("");
    RefreshRows();
}

void ControlsSettingsManager::ToggleSprintMode() {
    sprintToggles = !sprintToggles;
    Context().Get<Prefs>().SetInt(kSprintToggleKey, sprintToggles ? 1 : 0);
    RefreshToggles();
    ApplyToPlayer();
}

void ControlsSettingsManager::ToggleInvertLook() {
    invertLook = !invertLook;
    Context().Get<Prefs>().SetInt(kInvertLookKey, invertLook ? 1 : 0);
    RefreshToggles();
    ApplyToPlayer();
}

void ControlsSettingsManager::SetFieldOfView() {
    if (!fovSlider) return;
    // Rounding gives whole degrees, so 74.6 becomes 75, and the label's conversion to int shows
    // the same number that is stored.
    fieldOfView = std::clamp(std::round(fovSlider->value), kMinFieldOfView, kMaxFieldOfView);
    Context().Get<Prefs>().SetFloat(kFieldOfViewKey, fieldOfView);
    ShowFieldOfView();
    ApplyToPlayer();
}

void ControlsSettingsManager::ShowFieldOfView() {
    if (fovTextValue) fovTextValue->SetText(std::to_string(static_cast<int>(fieldOfView)));
}

// An action the binding map does not know shows a dash in both columns, like one with nothing
// bound. Input must exist here, so OnStart calls this only after finding it.
void ControlsSettingsManager::RefreshRows() {
    const InputBindings& bindings = Context().Get<Input>().Bindings();
    for (ControlBindingRow* row : rows) {
        if (!row) continue;
        const Binding* b = bindings.Find(row->action);
        if (row->keyText) row->keyText->SetText(b ? KeyText(*b) : "-");
        if (row->buttonText) row->buttonText->SetText(b ? ButtonText(*b) : "-");
    }
}

void ControlsSettingsManager::RefreshToggles() {
    ShowKey(sprintModeText, sprintToggles ? "controls.sprint_toggle" : "controls.sprint_hold");
    ShowKey(invertLookText, invertLook ? "controls.on" : "controls.off");
}

void ControlsSettingsManager::ApplyToPlayer() {
    if (playerInputs) {
        // A change of mode ends the sprint in progress, since one switched on in toggle mode could
        // otherwise stay on in hold mode. The comparison needs the player's old mode and so comes
        // before the assignment.
        if (playerInputs->sprintToggles != sprintToggles) playerInputs->sprint = false;
        playerInputs->sprintToggles = sprintToggles;
        playerInputs->invertLook = invertLook;
    }
    if (playerCamera) playerCamera->fieldOfView = fieldOfView;
}

void ControlsSettingsManager::ShowMessage(const std::string& text) {
    if (!message) return;
    message->textKey.clear();  // a composed line, not one key's text
    message->SetText(text);
}

// Null entries are passed over, and the first row wins if two share an action.
const ControlBindingRow* ControlsSettingsManager::RowOf(const std::string& action) const {
    auto it = std::find_if(rows.begin(), rows.end(),
                           [&](const ControlBindingRow* r) { return r && r->action == action; });
    return it == rows.end() ? nullptr : *it;
}

}  // namespace nc
