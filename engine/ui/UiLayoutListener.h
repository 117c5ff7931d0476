// Components that move their own parts (a slider's fill and handle, a stick's knob) before the
// layout places their children.
#pragma once

namespace nc::ui {

class UiLayoutListener {
public:
    virtual ~UiLayoutListener() = default;
    virtual void BeforeLayout() = 0;
};

}  // namespace nc::ui
