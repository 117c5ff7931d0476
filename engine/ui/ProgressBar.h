// A progress bar: a value 0 to 1 shown by the fill of an image.
#pragma once

#include "engine/core/Object.h"
#include "engine/ui/UiLayoutListener.h"

namespace nc::ui {

class Image;

class ProgressBar : public Component, public UiLayoutListener {
    NC_COMPONENT_BODY(ProgressBar)
public:
    NC_FIELD(float, value) = 0.0f;
    NC_FIELD(Image*, fill) = nullptr;  // filled horizontally unless it says otherwise

    void OnCreate() override;
    void BeforeLayout() override;
    void SetValue(float v) { value = v; }
};

}  // namespace nc::ui
