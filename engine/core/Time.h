// Game time, advanced by the frame loop; nothing in the game reads the wall clock.
#pragma once

#include <cstdint>

namespace nc {

struct Time {
    static inline double time = 0.0;             // seconds of game time at the start of this frame
    static inline float deltaTime = 0.0f;        // this frame's length in seconds
    static inline float fixedDeltaTime = 0.02f;  // the physics step
    static inline std::int64_t frameCount = 0;
    static inline bool inPhysicsStep = false;  // true while PhysicsTick hooks run
};

}  // namespace nc
