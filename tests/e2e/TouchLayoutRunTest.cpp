// The touch layout through the built game: controls moved and resized in the main menu's editor by
// script drags sit there in the maze of the next run, and one moved from the pause menu applies to
// the level's own controls on resuming; reset there puts it back and leaves no keys behind.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace nc::e2e {
namespace {

using nlohmann::json;

// At 1280x720 the run button's centre is (0.8047, 0.8565) and the stick's corner handle (0.194, 0.9).
constexpr const char* kEditInMenu = R"({"t": 0.5, "key": "space"}
{"t": 2.5, "click": "Canvas/Menu/Main/Options"}
{"t": 2.7, "click": "Canvas/Menu/Options/Controls"}
{"t": 2.9, "click": "ControlsOptions/Page/TouchLayout"}
{"t": 3.1, "touch": [0.8047, 0.8565], "to": [0.5, 0.5], "hold": 0.5}
{"t": 3.8, "touch": [0.19375, 0.9], "to": [0.27, 0.99], "hold": 0.5}
{"t": 4.5, "click": "ControlsOptions/Page/TouchEditor/Bar/Panel/Done"}
{"t": 5.0, "quit": true}
)";

constexpr const char* kShowInMaze = R"({"t": 0.5, "touch": [0.5, 0.1]}
{"t": 1.0, "quit": true}
)";

// The last value a watch gave for one object's field.
json LastWatched(const std::vector<json>& trace, const std::string& key, const std::string& object) {
    json last;
    for (const json& e : Events(trace, "watch"))
        if (e["key"] == key && e.value("obj", "") == object) last = e["value"];
    return last;
}

void ExpectNear(const json& got, std::vector<double> want, const char* what) {
    ASSERT_TRUE(got.is_array() && got.size() == want.size()) << what << ": " << got.dump();
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i].get<double>(), want[i], 1e-3) << what;
}

TEST(TouchLayoutRunTest, TheTouchLayoutPersists) {
    TempDir dir("touch-layout");
    const auto edit = PlayScript(dir, {"--scene", "1", "--seconds", "10"}, kEditInMenu);
    std::set<std::string> stored;
    for (const json& e : Events(edit, "prefs"))
        if (e["key"].get<std::string>().starts_with("touch.")) stored.insert(e["key"]);
    EXPECT_EQ(stored,
              (std::set<std::string>{"touch.sprint.x", "touch.sprint.y", "touch.sprint.w", "touch.sprint.h",
                                     "touch.stick.x", "touch.stick.y", "touch.stick.w", "touch.stick.h"}))
        << "only the two moved controls";

    const auto play = PlayScript(dir,
                                 {"--scene", "3", "--seconds", "5", "--watch", "RectTransform.anchorMin",
                                  "--watch", "RectTransform.size"},
                                 kShowInMaze);
    // The run button's centre went to the middle of the screen, at its own size.
    ExpectNear(LastWatched(play, "RectTransform.anchorMin", "Player/TouchControls/Sprint"), {0.5, 0.5},
               "run");
    ExpectNear(LastWatched(play, "RectTransform.size", "Player/TouchControls/Sprint"), {150, 150}, "run");
    // The stick's corner went 97.6 px right and 64.8 px down from its 213.3 px: 1.4575 times the size,
    // raised to keep its bottom on the screen (half of 466.4 reference pixels is 155.5 screen pixels).
    ExpectNear(LastWatched(play, "RectTransform.size", "Player/TouchControls/MoveStick"), {466.4, 466.4},
               "stick");
    ExpectNear(LastWatched(play, "RectTransform.anchorMin", "Player/TouchControls/MoveStick"),
               {(53.333 + 155.467) / 1280.0, 1.0 - 155.467 / 720.0}, "stick");
}

TEST(TouchLayoutRunTest, AMoveInThePauseMenuAppliesToTheLevelAndResetPutsItBack) {
    TempDir dir("touch-layout-pause");
    // Each line counts from the one before it: the opening has ended by then.
    const std::string open =
        R"({"when": "StartBedRoomSceneManager.isStartSceneEnd", "t": 0.3, "key": "escape"}
{"when": "StartBedRoomSceneManager.isStartSceneEnd", "t": 0.3, "click": "PauseMenu/Menu/Buttons/Options"}
{"when": "StartBedRoomSceneManager.isStartSceneEnd", "t": 0.3, "click": "PauseMenu/Options/Controls"}
{"when": "StartBedRoomSceneManager.isStartSceneEnd", "t": 0.3, "click": "PauseMenu/ControlsOptions/Page/TouchLayout"}
)";
    const std::string script =
        R"({"when": "StartBedRoomSceneManager.isStartSceneEnd", "t": 0.3, "touch": [0.5, 0.1]}
)" + open +
        R"({"when": "StartBedRoomSceneManager.isStartSceneEnd", "t": 0.3, "touch": [0.8047, 0.8565], "to": [0.5, 0.5], "hold": 0.5}
{"when": "StartBedRoomSceneManager.isStartSceneEnd", "t": 0.8, "key": "escape"}
{"when": "StartBedRoomSceneManager.isStartSceneEnd", "t": 0.3, "key": "escape"}
)" + open +
        R"({"when": "StartBedRoomSceneManager.isStartSceneEnd", "t": 0.3, "click": "PauseMenu/ControlsOptions/Page/TouchEditor/Bar/Panel/Reset"}
{"when": "StartBedRoomSceneManager.isStartSceneEnd", "t": 0.3, "click": "PauseMenu/ControlsOptions/Page/TouchEditor/Bar/Panel/Done"}
{"when": "StartBedRoomSceneManager.isStartSceneEnd", "t": 0.3, "key": "escape"}
{"when": "StartBedRoomSceneManager.isStartSceneEnd", "t": 0.5, "quit": true}
)";
    const auto trace =
        PlayScript(dir, {"--scene", "2", "--seconds", "90", "--watch", "RectTransform.anchorMin"}, script);
    std::vector<json> placed;
    std::vector<double> editorClosed, resumed;
    for (const json& e : trace) {
        if (e["ev"] == "watch" && e.value("obj", "") == "Player/TouchControls/Sprint") placed.push_back(e);
        if (e["ev"] == "active" && e["obj"] == "PauseMenu/ControlsOptions/Page/TouchEditor" &&
            e["on"] == false)
            editorClosed.push_back(e["t"].get<double>());
        if (e["ev"] == "active" && e["obj"] == "PauseMenu/Menu" && e["on"] == false)
            resumed.push_back(e["t"].get<double>());
    }
    ASSERT_EQ(editorClosed.size(), 2u);
    ASSERT_EQ(resumed.size(), 2u);
    EXPECT_LT(editorClosed[0], resumed[0]) << "Escape closed the editor only; the next one resumed";
    ASSERT_EQ(placed.size(), 3u) << "authored, moved, reset";
    ExpectNear(placed[1]["value"], {0.5, 0.5}, "moved in the pause menu");
    EXPECT_NEAR(placed[1]["t"].get<double>(), resumed[0], 0.02) << "the level's controls show it on resuming";
    ExpectNear(placed[2]["value"], {1.0, 1.0}, "reset to its authored anchors");

    std::ifstream store(dir / "prefs/prefs.json");
    const json saved = json::parse(store, nullptr, false);
    ASSERT_TRUE(saved.is_object());
    for (const auto& [key, value] : saved["floats"].items()) EXPECT_FALSE(key.starts_with("touch.")) << key;
}

}  // namespace
}  // namespace nc::e2e
