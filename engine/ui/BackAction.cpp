// Back bindings.
#include "engine/ui/BackAction.h"

#include "engine/core/Register.h"

namespace nc::ui {

NC_COMPONENT(BackAction)

}  // namespace nc::ui
