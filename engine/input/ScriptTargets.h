// What an input script acts on: interface components (buttons, sliders) and the player, which
// implement these beside being components; the script finds them with dynamic_cast.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Events.h"

#include <optional>

namespace nc {

class ScriptClickable {
public:
    virtual ~ScriptClickable() = default;
    virtual bool ScriptShown() const = 0;  // a player could click it now
    virtual const EventList* ScriptClickEvent() const = 0;
    virtual void ScriptClick() = 0;  // as a pointer click would: press, release, the click event
};

class ScriptSlidable {
public:
    virtual ~ScriptSlidable() = default;
    virtual void ScriptSetValue(float value) = 0;  // as dragging would: the change event fires
};

// On the Player object, to place it the way its own movement code expects (a character mover
// that must be warped, a camera that carries the pitch).
class ScriptPlaceable {
public:
    virtual ~ScriptPlaceable() = default;
    virtual void ScriptPlace(Vec3 position, std::optional<float> yawDegrees,
                             std::optional<float> pitchDegrees) = 0;
    // Height of the view above the placed position, so that face and goto aim the view itself.
    virtual float ScriptEyeHeight() const { return 0.0f; }
};

}  // namespace nc
