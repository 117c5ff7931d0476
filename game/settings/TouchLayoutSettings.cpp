// Loading, keeping and resetting the touch layout.
#include "game/settings/TouchLayoutSettings.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/MovableControl.h"
#include "engine/ui/TouchControls.h"

#include <array>
#include <optional>

namespace nc {

// Player-made placements of the touch controls are copied between the preference store and the
// shared touch layout, four numbers per control. Creation loads them into the layout, a change to
// one control writes its four numbers back, and a reset clears both sides. A control without an
// entry in the layout sits at its default place.
NC_COMPONENT(TouchLayoutSettings, NC_OP(ResetLayout))

namespace {

// Load relies on this order: the first two are the centre, the last two the scale.
constexpr std::array<char, 4> kParts = {'x', 'y', 'w', 'h'};

std::string Number(float value) {
    std::string text = std::to_string(value);
    // The decimal point stops the stripping, so 10.000000 becomes "10." and then "10", and
    // 0.250000 becomes "0.25".
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

// Loading, saving and resetting all build their keys here, as in "touch.jump.x" for a control
// "jump"; changing the format or a control's id orphans the stored values.
std::string TouchLayoutSettings::Key(const std::string& control, char part) {
    return "touch." + control + "." + part;
}

void TouchLayoutSettings::OnCreate() {
    const auto* controls = GetComponent<ui::TouchControls>();
    ui::TouchLayout* layout = Context().Find<ui::TouchLayout>();
    if (!controls || !layout) return;
    for (const ui::MovableControl* control : controls->Controls()) Load(*control, *layout);
}

// A control with none of its keys sits at its default; one with a key missing or out of its range
// (a hand-edited or damaged store) is named in the log and sits at its default too.
void TouchLayoutSettings::Load(const ui::MovableControl& control, ui::TouchLayout& layout) const {
    const Prefs& prefs = Context().Get<Prefs>();
    // Cleared first, so each early return below leaves the control at its default.
    layout.Clear(control.id);
    bool any = false;
    for (char part : kParts) any = any || prefs.HasKey(Key(control.id, part));
    if (!any) return;
    std::array<float, 4> values{};
    for (std::size_t i = 0; i < kParts.size(); ++i) {
        const std::string key = Key(control.id, kParts[i]);
        const bool position = i < 2;
        const float low = position ? 0.0f : ui::kTouchMinScale, high = position ? 1.0f : ui::kTouchMaxScale;
        std::optional<std::string> wrong;
        if (!prefs.HasKey(key)) {
            wrong = "missing";
        } else if (values[i] = prefs.GetFloat(key); values[i] < low || values[i] > high) {
            wrong = Number(values[i]) + " is outside " + Number(low) + ".." + Number(high);
        }
        // One bad value rejects the whole placement, so stored and default numbers are never
        // mixed.
        if (wrong) {
            Log::Warning("prefs: " + key + ": " + *wrong + "; the " + control.id +
                         " control keeps its default place");
            return;
        }
    }
    layout.Set(control.id, {{values[0], values[1]}, {values[2], values[3]}});
}

void TouchLayoutSettings::TouchLayoutChanged(const std::string& control) {
    const ui::TouchLayout* layout = Context().Find<ui::TouchLayout>();
    const ui::TouchPlacement* placement = layout ? layout->Find(control) : nullptr;
    if (!placement) return;
    // All four keys are written together because Load refuses a partial set.
    Prefs& prefs = Context().Get<Prefs>();
    prefs.SetFloat(Key(control, 'x'), placement->center.x);
    prefs.SetFloat(Key(control, 'y'), placement->center.y);
    prefs.SetFloat(Key(control, 'w'), placement->scale.x);
    prefs.SetFloat(Key(control, 'h'), placement->scale.y);
}

void TouchLayoutSettings::ResetLayout() {
    const auto* controls = GetComponent<ui::TouchControls>();
    ui::TouchLayout* layout = Context().Find<ui::TouchLayout>();
    if (!controls || !layout) return;
    Prefs& prefs = Context().Get<Prefs>();
    for (const ui::MovableControl* control : controls->Controls()) {
        layout->Clear(control->id);
        // Deleting the keys, not storing default numbers, makes the next Load find none and return
        // without a warning.
        for (char part : kParts)
            if (const std::string key = Key(control->id, part); prefs.HasKey(key)) prefs.DeleteKey(key);
    }
}

}  // namespace nc
