// The touch look through the built game, headless: with cursorInputForLook clear the devices' look
// is dropped, while a drag on the look zone still turns the player.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <string>

namespace nc::e2e {
namespace {

TEST(TouchLookRunTest, ADragOnTheLookZoneTurnsThePlayerWhateverCursorInputForLookSays) {
    for (const bool cursorInputForLook : {true, false}) {
        SCOPED_TRACE(cursorInputForLook);
        TempDir dir(std::string("touch-look-") + (cursorInputForLook ? "on" : "off"));
        const auto trace = PlayScript(
            dir, {"--scene", "2", "--seconds", "60", "--watch", "FirstPersonController._rotationVelocity"},
            R"({"t": 0.0, "set": "PlayerInputs.cursorInputForLook", "value": )" +
                std::string(cursorInputForLook ? "true" : "false") + R"(}
{"when": "StartBedRoomSceneManager.isStartSceneEnd", "t": 2.0, "click": "Hints/FirstTimeHint/Panel/Close"}
{"when": "StartBedRoomSceneManager.isStartSceneEnd", "t": 2.5, "touch": [0.7, 0.5]}
{"when": "StartBedRoomSceneManager.isStartSceneEnd", "t": 3.0, "touch": [0.7, 0.5], "hold": 0.5, "to": [0.9, 0.5]}
{"when": "StartBedRoomSceneManager.isStartSceneEnd", "t": 4.0, "quit": true}
)");
        bool turnedRight = false;
        for (const auto& e : Events(trace, "watch"))
            turnedRight = turnedRight || (Has(e, "key", "FirstPersonController._rotationVelocity") &&
                                          e["value"].get<double>() > 0.0);
        EXPECT_TRUE(turnedRight) << "a drag to the right turns the player right";
    }
}

}  // namespace
}  // namespace nc::e2e
