// Who holds the player still: each freeze of the player's control is a named hold, taken and let
// go by its own owner, and control (FirstPersonController::canMove and canLook) is free only while
// nothing holds it. So a pause over the phone call, an ad over the first-time hint or a resume on
// the death screen never hands control back while someone else still keeps it.
#pragma once

#include <cstdint>

namespace nc {

class EngineContext;

enum class ControlHold : std::uint8_t {
    Cutscene,   // a level's opening
    FirstHint,  // the bedroom's first-time hint, with its close button
    Tutorial,   // the maze's tutorial pages
    Call,       // the phone call
    Door,       // walking out through a door: for good, until the scene changes
    Death,      // caught by the creature: for good
    DeathScreen,
    Pause,
    Ad,
};

class PlayerControl {
public:
    // Taking a hold that is already taken, or letting go of one that is not, changes nothing.
    // The context is where the cursor is: holds with buttons of their own free it.
    static void Hold(EngineContext& context, ControlHold hold);
    static void Release(EngineContext& context, ControlHold hold);
    static bool Held(ControlHold hold);
    static bool Free();                        // nothing holds control
    static bool HeldOnlyBy(ControlHold hold);  // that hold and no other
    // Whether a hold that hides the player's on-screen interface is taken: whoever lets go of such
    // a hold shows the interface only when this is false.
    static bool InterfaceHidden();
    // A level starts with its player free, whatever the scene before it left held.
    static void ReleaseAll();

private:
    static void Apply();
    static bool NeedPointer();

    static std::uint32_t holds_;
    static bool relockCursor_;  // the cursor was locked when the first hold that freed it came
    static const bool registered_;
};

}  // namespace nc
