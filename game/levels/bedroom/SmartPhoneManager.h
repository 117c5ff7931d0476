// The bedroom's phone: it rings, the player answers it through the interaction ray, and the call
// plays with its subtitles.
#pragma once

#include "engine/core/Object.h"

namespace nc {

class SmartPhoneManager : public Component {
    NC_COMPONENT_BODY(SmartPhoneManager)
public:
    NC_FIELD(bool, canInteractWithPhone) = false;  // ringing: the ray may answer it
    NC_FIELD(bool, callon) = false;                // answered: the ray leaves it alone

    void CallOn();  // the ray's answer
};

}  // namespace nc
