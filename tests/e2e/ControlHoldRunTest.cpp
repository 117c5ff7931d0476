// Whoever freezes the player keeps them frozen until they let go, through the built game, headless:
// a pause and resume, or an ad, over the openings, the first-time hint, the tutorial, the death
// screen or the walk out through the bedroom door leaves the player exactly as held as before.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace nc::e2e {
namespace {

// Whether the object was shown at time t, by its last activation; unset if none was traced by then.
std::optional<bool> ShownAt(const std::vector<nlohmann::json>& trace, const std::string& obj, double t) {
    std::optional<bool> shown;
    for (const auto& e : trace)
        if (e["ev"] == "active" && e["obj"] == obj && e["t"].get<double>() <= t) shown = e["on"].get<bool>();
    return shown;
}

// A moment after the last pause menu or ad went away; the end of the run if none did.
double AfterTheLastResume(const std::vector<nlohmann::json>& trace) {
    double last = Events(trace, "quit").back()["t"].get<double>() - 0.25;
    for (const auto& e : trace)
        if ((e["ev"] == "active" && Has(e, "obj", "PauseMenu/Menu") && Has(e, "on", false) && e["t"] > 0.1) ||
            (e["ev"] == "ad" && Has(e, "op", "closed")))
            last = e["t"].get<double>();
    return last + 0.25;
}

int TimesShown(const std::vector<nlohmann::json>& trace, const std::string& obj) {
    int n = 0;
    for (const auto& e : Events(trace, "active")) n += Has(e, "obj", obj) && Has(e, "on", true) ? 1 : 0;
    return n;
}

// Past the bedroom's opening: the first-time hint closed, the call taken, the door opened once
// the lights have gone.
const std::string kThroughTheBedroomDoor =
    R"({"when": "StartBedRoomSceneManager.isStartSceneEnd", "t": 2.0, "click": "Hints/FirstTimeHint/Panel/Close"}
{"when": "SmartPhoneManager.canInteractWithPhone", "t": 0.5, "goto": "tag:phone"}
{"when": "SmartPhoneManager.canInteractWithPhone", "t": 0.2, "key": "e"}
{"when": "SmartPhoneManager.callEnd", "t": 12.5, "goto": "tag:door"}
{"when": "SmartPhoneManager.callEnd", "t": 0.2, "key": "e"}
)";

TEST(ControlHoldRunTest, APauseOrAnAdGivesBackOnlyTheControlItTook) {
    struct Case {
        const char* name;
        const char* scene;
        std::string script;
        bool controlAfter;
        int pauses;                       // the times the pause menu opened
        std::vector<std::string> hidden;  // objects not shown after the resume
        std::vector<std::string> kept;    // objects still shown after it
        std::vector<std::string> gone;    // objects shown in the scene's data, hidden by then
    };
    const std::string touch = "Player/TouchControls", notebook = "Notebook/NotebookButton",
                      tutorial = "Opening/Tutorial/Panel";
    const std::vector<Case> cases{
        {"bedroom opening",
         "2",
         R"({"t": 1.0, "key": "escape"}
{"t": 1.5, "key": "escape"}
{"t": 2.5, "quit": true}
)",
         false,
         1,
         {touch},
         {},
         {}},
        {"first-time hint closed by the hint key under its ad",
         "2",
         R"({"when": "StartBedRoomSceneManager.isStartSceneEnd", "t": 2.0, "key": "h"}
{"when": "StartBedRoomSceneManager.isStartSceneEnd", "t": 10.5, "key": "escape"}
{"when": "StartBedRoomSceneManager.isStartSceneEnd", "t": 11.0, "quit": true}
)",
         true,
         0,
         {"Hints/FirstTimeHint"},
         {},
         {}},
        {"bedroom door opened",
         "2",
         kThroughTheBedroomDoor + R"({"when": "BedRoomDoorManager.isDoorOpen", "t": 0.5, "key": "escape"}
{"when": "BedRoomDoorManager.isDoorOpen", "t": 1.0, "key": "escape"}
{"when": "BedRoomDoorManager.isDoorOpen", "t": 1.1, "key": "w", "hold": 0.5}
{"when": "BedRoomDoorManager.isDoorOpen", "t": 1.6, "quit": true}
)",
         false,
         1,
         {touch},
         {},
         {}},
        {"notebook button during the maze opening",
         "3",
         R"({"t": 3.0, "key": "tab"}
{"t": 4.0, "quit": true}
)",
         false,
         0,
         {"Notebook/BookNote"},
         {},
         {notebook}},
        {"maze tutorial",
         "3",
         R"({"when": "TutoManager.canShowTuto", "t": 0.5, "key": "escape"}
{"when": "TutoManager.canShowTuto", "t": 1.0, "key": "escape"}
{"when": "TutoManager.canShowTuto", "t": 1.5, "quit": true}
)",
         false,
         1,
         {tutorial + "/Card/Page2"},
         {tutorial + "/Card/Page1"},
         {}},
        {"death screen",
         "3",
         R"({"t": 1.2, "teleport": [46.25, 0, 38.75], "yaw": 270}
{"when": "NpcAI.isKilling", "t": 1.5, "key": "escape"}
{"when": "NpcAI.isKilling", "t": 2.0, "key": "escape"}
{"when": "NpcAI.isKilling", "t": 12.0, "quit": true}
)",
         false,
         1,
         {touch, notebook, tutorial},
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir("hold-" + std::string(c.scene) + "-" + std::to_string(&c - cases.data()));
        const auto trace =
            PlayScript(dir,
                       {"--scene", c.scene, "--seconds", "120", "--watch", "FirstPersonController.canMove",
                        "--watch", "NpcAI.isKilling", "--watch", "TutoManager.canShowTuto"},
                       c.script);
        ASSERT_FALSE(Events(trace, "quit").empty()) << "the script ran to its end";
        EXPECT_EQ(TimesShown(trace, "PauseMenu/Menu"), c.pauses);
        const double t = AfterTheLastResume(trace);
        EXPECT_EQ(WatchedAt(trace, "FirstPersonController.canMove", t), c.controlAfter);
        const double end = Events(trace, "quit").back()["t"].get<double>();
        for (const std::string& obj : c.hidden) {
            EXPECT_NE(ShownAt(trace, obj, t), std::optional<bool>(true)) << obj;
            EXPECT_NE(ShownAt(trace, obj, end), std::optional<bool>(true)) << obj << " at the end";
        }
        for (const std::string& obj : c.kept)
            EXPECT_NE(ShownAt(trace, obj, t), std::optional<bool>(false)) << obj;
        for (const std::string& obj : c.gone)
            EXPECT_EQ(ShownAt(trace, obj, t), std::optional<bool>(false)) << obj;
    }
}

}  // namespace
}  // namespace nc::e2e
