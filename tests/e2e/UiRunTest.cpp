// The interface through the built binary, headless: scripted clicks and slider moves reach the
// calls their widgets bind in scene data, and a hidden button cannot be clicked.
#include "GameRun.h"

#include <gtest/gtest.h>

namespace nc::e2e {
namespace {

// Play and Quit bind the same operation on the Panel's UiGroup with different arguments, 0.25 and
// 0.5, so the alpha tells which call went through. The slider writes to a label outside the Panel,
// which gives its callback a trace of its own. Hidden binds nothing, so a press on it could show
// up only as an input error.
const char* kMenuScene = R"({"name": "menu", "objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Panel", "components": [{"type": "RectTransform", "size": [800, 600]}, {"type": "UiGroup"}],
     "children": [
       {"name": "Play", "components": [
         {"type": "RectTransform", "offset": [0, -100], "size": [300, 80]}, {"type": "Image"},
         {"type": "Button", "onClick": [{"target": "#Canvas/Panel:UiGroup", "op": "SetAlpha", "arg": 0.25}]}]},
       {"name": "Quit", "components": [
         {"type": "RectTransform", "offset": [0, 100], "size": [300, 80]}, {"type": "Image"},
         {"type": "Button", "onClick": [{"target": "#Canvas/Panel:UiGroup", "op": "SetAlpha", "arg": 0.5}]}]},
       {"name": "Volume", "components": [
         {"type": "RectTransform", "offset": [0, 200], "size": [400, 30]}, {"type": "Image"},
         {"type": "Slider", "value": 0.5,
          "onValueChanged": [{"target": "#Canvas/Status:TextLabel", "op": "SetText", "arg": "volume moved"}]}]}
     ]},
    {"name": "Hidden", "active": false, "components": [{"type": "RectTransform"}, {"type": "Button"}]},
    {"name": "Status", "components": [{"type": "RectTransform"}, {"type": "TextLabel", "text": "idle"}]}
  ]}
]})";

TEST(UiRunTest, ScriptedClickAndSliderReachTheirBoundCalls) {
    TempDir dir("ui-menu");
    std::filesystem::create_directories(dir / "content/scenes");
    dir.Write("content/scenes/catalogue.json",
              R"({"scenes": [{"index": 0, "name": "menu", "file": "scenes/menu.json"}]})");
    dir.Write("content/scenes/menu.json", kMenuScene);
    // The steps are 0.1 s apart so that their effects fall in different frames. The third names an
    // operation and its argument instead of an object path, so the 0.5 comes from the script and
    // Quit is not pressed. The last aims at the inactive button and has to be refused.
    const std::string script =
        dir.Write("menu.jsonl",
                  "{\"t\": 0.1, \"click\": \"Canvas/Panel/Play\"}\n"
                  "{\"t\": 0.2, \"slider\": \"Canvas/Panel/Volume\", \"value\": 0.75}\n"
                  "{\"t\": 0.3, \"click\": \"op:UiGroup.SetAlpha\", \"arg\": 0.5}\n"
                  "{\"t\": 0.4, \"click\": \"Canvas/Hidden\"}\n");
    // The run lasts 0.6 s, past the last input at 0.4 s. The refused click must not end it with a
    // failure: the exit code is still 0.
    const RunResult run = RunGame({"--headless", "--content", dir / "content", "--input", script, "--seconds",
                                   "0.6", "--trace", "-", "--watch", "UiGroup.alpha", "--watch",
                                   "TextLabel.text", "--watch", "Slider.value", "--prefs", dir / "prefs"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto trace = TraceLines(run.out);
    // Watches of one frame come in the order the keys were given.
    std::vector<std::string> changes;
    for (const auto& w : Events(trace, "watch"))
        changes.push_back(w["key"].get<std::string>() + "=" + w["value"].dump());
    // The first row holds the starting values. Play then lowers alpha to 0.25. The slider changes
    // the text and its own value in one frame, and the text comes first because its key was given
    // first. The last entry is the direct operation. An unexpected extra change breaks the
    // equality too.
    const std::vector<std::string> expected = {
        "UiGroup.alpha=1.0",  "TextLabel.text=\"idle\"",         "Slider.value=0.5",
        "UiGroup.alpha=0.25", "TextLabel.text=\"volume moved\"", "Slider.value=0.75",
        "UiGroup.alpha=0.5"};
    EXPECT_EQ(changes, expected) << run.out;
    const auto errors = Events(trace, "input-error");
    ASSERT_EQ(errors.size(), 1u) << run.out;
    EXPECT_NE(errors[0].dump().find("Canvas/Hidden"), std::string::npos) << errors[0].dump();
}

// The shipped touch-controls prefab in a level of its own: hidden until the first touch, then a
// finger on the stick and one on the sprint button at once.
TEST(UiRunTest, TouchControlsShowOnFirstTouchAndTakeTwoFingers) {
    TempDir dir("ui-touch");
    const std::filesystem::path content = dir / "content";
    for (const char* file :
         {"prefabs/ui/touch_controls.json", "textures/ui/stick_base.png", "textures/ui/stick_knob.png",
          "textures/ui/touch_button.png", "textures/ui/panel.png", "textures/ui/slider_handle.png",
          "fonts/DejaVuSans-Bold.ttf"}) {
        // copy_file does not create missing folders, so the parent folder has to exist before the
        // copy.
        std::filesystem::create_directories((content / file).parent_path());
        std::filesystem::copy_file(std::filesystem::path(NC_SOURCE_DIR) / "content" / file, content / file);
    }
    std::filesystem::create_directories(content / "scenes");
    dir.Write("content/scenes/catalogue.json",
              R"({"scenes": [{"index": 0, "name": "level", "file": "scenes/level.json"}]})");
    dir.Write(
        "content/scenes/level.json",
        R"({"name": "level", "objects": [{"prefab": "prefabs/ui/touch_controls.json", "name": "Touch"}]})");
    // At 1280x720 the stick's centre is (160, 560) with a reach of 80 px; the sprint button's centre
    // is (1030, 617).
    const std::string script = dir.Write("touch.jsonl",
                                         "{\"t\": 0.1, \"touch\": [0.5, 0.2]}\n"
                                         "{\"t\": 0.3, \"touch\": [0.15625, 0.66667], \"hold\": 0.2}\n"
                                         "{\"t\": 0.3, \"touch\": [0.8047, 0.8565], \"hold\": 0.2}\n");
    // The two fingers land at 0.3 s and lift at 0.5 s, which leaves 0.2 s of the run to see both
    // releases.
    const RunResult run = RunGame({"--headless", "--content", content.string(), "--input", script,
                                   "--seconds", "0.7", "--trace", "-", "--watch", "TouchStick.value",
                                   "--watch", "TouchButton.pressed", "--prefs", dir / "prefs"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto trace = TraceLines(run.out);
    std::vector<std::string> changes;
    // Watches also report the starting values at time 0; these are dropped so that the list holds
    // just what the fingers caused.
    for (const auto& w : Events(trace, "watch"))
        if (w["t"].get<double>() > 0.0)
            changes.push_back(w["obj"].get<std::string>() + "=" + w["value"].dump());
    // One press and one release for two controls make four. The touch at 0.1 s adds none, as it
    // merely reveals the controls.
    ASSERT_EQ(changes.size(), 4u) << run.out;
    // The finger is at (200, 480), 40 px across and 80 px up from the stick's centre. That is 89.4
    // px, beyond the 80 px reach, so the value is cut to unit length: 40 / 89.4 = 0.447 across.
    // Without the cut it would be 0.5. The rfind from position 0 tests for a prefix.
    EXPECT_EQ(changes[0].rfind("Touch/MoveStick=[0.44", 0), 0u) << changes[0];
    EXPECT_EQ(changes[1], "Touch/Sprint=true");
    EXPECT_EQ(changes[2], "Touch/MoveStick=[0.0,0.0]");
    EXPECT_EQ(changes[3], "Touch/Sprint=false");
}

}  // namespace
}  // namespace nc::e2e
