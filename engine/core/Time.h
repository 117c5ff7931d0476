// Game time, advanced by the frame loop; nothing in the game reads the wall clock.
#pragma once

#include <cstdint>

namespace nc {

// The longest frame a fixed-step run may ask for (--dt, a recorded frame length).
inline constexpr double kMaxFrameLength = 1.0;
// The physics steps one frame may take: the longest frame at the default step, with room to spare.
// A slower frame drops the time it cannot step, so that it never makes the next one slower still.
inline constexpr int kMaxPhysicsStepsPerFrame = 64;

struct Time {
    double time = 0.0;             // seconds of game time at the start of this frame
    float deltaTime = 0.0f;        // this frame's length in seconds
    double frameLength = 0.0;      // the same, exactly as the frame loop was given it
    float fixedDeltaTime = 0.02f;  // the physics step
    std::int64_t frameCount = 0;
    bool inPhysicsStep = false;  // true while PhysicsTick hooks and the physics stage run
};

}  // namespace nc
