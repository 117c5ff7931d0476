// Remapping on the main menu's controls page through the built game: the new pause key pauses the
// maze in the next run and Escape no longer does, a key another action holds is refused, and the
// field of view chosen there is the player camera's.
#include "GameRun.h"

#include <gtest/gtest.h>

namespace nc::e2e {
namespace {

constexpr const char* kRemap = R"({"t": 0.5, "key": "space"}
{"t": 2.5, "click": "Canvas/Menu/Main/Options"}
{"t": 2.7, "click": "Canvas/Menu/Options/Controls"}
{"t": 2.9, "click": "ControlsOptions/Page/Row7/Key"}
{"t": 3.1, "key": "p"}
{"t": 3.3, "click": "ControlsOptions/Page/Row5/Key"}
{"t": 3.5, "key": "w"}
{"t": 3.7, "slider": "ControlsOptions/Page/Fov", "value": 90}
{"t": 3.9, "click": "ControlsOptions/Page/Back"}
{"t": 4.1, "click": "Canvas/Menu/Options/Back"}
{"t": 4.3, "click": "Canvas/Menu/Main/Quit"}
{"t": 4.5, "click": "Canvas/Menu/Exit/Yes"}
)";

constexpr const char* kPlay = R"({"t": 4.0, "key": "escape"}
{"t": 5.0, "key": "p"}
{"t": 6.0, "quit": true}
)";

TEST(ControlsRunTest, AKeyRemappedOnTheMenuDrivesItsActionAfterARestart) {
    TempDir dir("controls-remap");
    const auto firstTrace =
        PlayScript(dir, {"--scene", "1", "--seconds", "20", "--watch", "TextLabel.text"}, kRemap);
    bool pauseStored = false, jumpStored = false, refusedShown = false;
    for (const auto& e : Events(firstTrace, "prefs")) {
        pauseStored = pauseStored || e["key"] == "bind.key.pause";
        jumpStored = jumpStored || e["key"] == "bind.key.jump";
    }
    for (const auto& e : Events(firstTrace, "watch"))
        refusedShown =
            refusedShown || (e.value("obj", "") == "ControlsOptions/Page/Message" &&
                             e["value"].get<std::string>().find("Move forward") != std::string::npos);
    EXPECT_TRUE(pauseStored);
    EXPECT_FALSE(jumpStored) << "W is forward's";
    EXPECT_TRUE(refusedShown) << "the refusal names the action holding the key";

    const auto trace =
        PlayScript(dir, {"--scene", "3", "--seconds", "20", "--watch", "Camera.fieldOfView"}, kPlay);
    std::vector<double> pausedAt;
    double fov = 0.0;
    for (const auto& e : trace) {
        if (e["ev"] == "active" && e["obj"] == "PauseMenu/Menu" && e["on"] == true)
            pausedAt.push_back(e["t"].get<double>());
        if (e["ev"] == "watch" && e.value("obj", "") == "Player/MainCamera") fov = e["value"].get<double>();
    }
    ASSERT_EQ(pausedAt.size(), 1u) << "Escape no longer pauses; P does";
    EXPECT_NEAR(pausedAt[0], 5.0, 0.1);
    EXPECT_DOUBLE_EQ(fov, 90.0);
}

}  // namespace
}  // namespace nc::e2e
