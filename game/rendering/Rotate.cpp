// The slow turn of decor about its local up axis.
#include "game/rendering/Rotate.h"

#include "engine/core/Context.h"
#include "engine/core/Register.h"

namespace nc {

NC_COMPONENT(Rotate)

void Rotate::Tick() {
    GetTransform().Rotate({0.0f, 10.0f * Context().time.deltaTime, 0.0f});
}

}  // namespace nc
