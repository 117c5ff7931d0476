// A fade of a group's alpha set up in scene data: played when it starts or when an event asks.
#pragma once

#include "engine/core/Object.h"

namespace nc::ui {

class UiGroup;

class Tween : public Component {
    NC_COMPONENT_BODY(Tween)
public:
    NC_FIELD(UiGroup*, group) = nullptr;  // none: the group on this object
    NC_FIELD(float, to) = 0.0f;
    NC_FIELD(float, duration) = 1.0f;
    NC_FIELD(bool, playOnStart) = false;

    void OnStart() override;
    void Play();
};

}  // namespace nc::ui
