// Decor that turns slowly about its own up axis (a ceiling fan).
#pragma once

#include "engine/core/Object.h"

namespace nc {

class Rotate : public Component {
    NC_COMPONENT_BODY(Rotate)
public:
    // Ten degrees a second of game time, whatever the frame rate; a subclass may turn otherwise.
    void Tick() override;
};

}  // namespace nc
