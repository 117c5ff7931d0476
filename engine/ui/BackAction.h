// What Escape or the gamepad's B does on a page: the calls it binds. The last one made active in
// the scene answers, so a page opened over another takes the key.
#pragma once

#include "engine/core/Events.h"
#include "engine/core/Object.h"

namespace nc::ui {

class BackAction : public Component {
    NC_COMPONENT_BODY(BackAction)
public:
    NC_FIELD(EventList, onBack);
};

}  // namespace nc::ui
