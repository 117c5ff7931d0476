// The holds on the player's control: control comes back only once every hold has gone, and the
// pointer goes back to the view only after the last hold that wanted it, and only if the view had it.
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "game/player/FirstPersonController.h"
#include "game/player/PlayerControl.h"

#include <gtest/gtest.h>

#include <vector>

namespace nc::test {
namespace {

// One move in a case: take means Hold, otherwise Release.
struct Step {
    bool take;
    ControlHold hold;
};

// Runs each sequence of holds from a clean start and looks at the result once, after its last
// step.
TEST(PlayerControlTest, ControlAndThePointerComeBackOnlyWhenTheirLastHoldGoes) {
    using enum ControlHold;
    // The last three fields are expectations. They are separate because holds differ: a call hides
    // the interface but leaves the pointer locked, an ad takes the pointer too, and the tutorial
    // freezes control and does neither.
    struct Case {
        const char* name;
        bool cursorLockedBefore;
        std::vector<Step> steps;
        bool free;
        bool interfaceHidden;
        bool cursorLocked;
    };
    // In the first case the hint and the ad both want the pointer. When the hint goes the ad still
    // holds it, and when the ad goes it returns to the locked state found before the hint. The
    // last case shows that holds are not counted: two takes need one release.
    const std::vector<Case> cases{
        {"an ad over the first-time hint, which closes under it",
         true,
         {{true, FirstHint}, {true, Ad}, {false, FirstHint}, {false, Ad}},
         true,
         false,
         true},
        {"the hint closed while the ad still shows",
         true,
         {{true, FirstHint}, {true, Ad}, {false, FirstHint}},
         false,
         true,
         false},
        {"a pause and resume over the call",
         true,
         {{true, Call}, {true, Pause}, {false, Pause}},
         false,
         true,
         true},
        {"a pause and resume over the death screen",
         true,
         {{true, Death}, {true, DeathScreen}, {true, Pause}, {false, Pause}},
         false,
         true,
         false},
        {"a pause over the open notebook keeps its pointer",
         false,
         {{true, Pause}, {false, Pause}},
         true,
         false,
         false},
        {"the tutorial leaves the interface up", true, {{true, Tutorial}}, false, false, true},
        {"letting go of a hold never taken",
         true,
         {{true, Call}, {false, Pause}, {false, Pause}},
         false,
         true,
         true},
        {"taking one twice, letting go once",
         true,
         {{true, Pause}, {true, Pause}, {false, Pause}},
         true,
         false,
         true},
    };
    Engine engine{NC_SOURCE_DIR "/content"};
    Time clock;
    Input input{clock};
    // Hold and Release are given the context, and this is the Input whose cursor the test
    // inspects.
    engine.Context().Provide<Input>(&input);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The holds are static and outlast a case, so they are cleared before the starting pointer
        // state is set.
        PlayerControl::ReleaseAll();
        input.SetCursorLocked(c.cursorLockedBefore);
        for (const Step& s : c.steps)
            s.take ? PlayerControl::Hold(engine.Context(), s.hold)
                   : PlayerControl::Release(engine.Context(), s.hold);
        EXPECT_EQ(PlayerControl::Free(), c.free);
        EXPECT_EQ(FirstPersonController::canMove, c.free);
        EXPECT_EQ(FirstPersonController::canLook, c.free);
        EXPECT_EQ(PlayerControl::InterfaceHidden(), c.interfaceHidden);
        EXPECT_EQ(input.CursorLocked(), c.cursorLocked);
    }
    // Leaves no hold behind for later tests in the same process.
    PlayerControl::ReleaseAll();
}

}  // namespace
}  // namespace nc::test
