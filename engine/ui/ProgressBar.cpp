// Progress bars.
#include "engine/ui/ProgressBar.h"

#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace nc::ui {

// Gives the image a horizontal fill if it has none, then copies the value into it before layout.
// The copy is held to 0..1, with NaN or infinity as 0; value itself stays unchanged.
void ProgressBar::OnCreate() {
    if (!fill)
        Log::Error("ui: " + Owner().Path() + ": ProgressBar: field fill: no image to fill");
    else if (fill->fillMethod == FillMethod::None)
        fill->fillMethod = FillMethod::Horizontal;
}

void ProgressBar::BeforeLayout() {
    if (fill) fill->fillAmount = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
}

NC_COMPONENT(ProgressBar, NC_OP(SetValue))

}  // namespace nc::ui
