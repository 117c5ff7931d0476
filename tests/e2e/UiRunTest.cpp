// The interface through the built binary, headless: scripted clicks and slider moves reach the
// calls their widgets bind in scene data, and a hidden button cannot be clicked.
#include "GameRun.h"

#include <gtest/gtest.h>

namespace nc::e2e {
namespace {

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
    const std::string script =
        dir.Write("menu.jsonl",
                  "{\"t\": 0.1, \"click\": \"Canvas/Panel/Play\"}\n"
                  "{\"t\": 0.2, \"slider\": \"Canvas/Panel/Volume\", \"value\": 0.75}\n"
                  "{\"t\": 0.3, \"click\": \"op:UiGroup.SetAlpha\", \"arg\": 0.5}\n"
                  "{\"t\": 0.4, \"click\": \"Canvas/Hidden\"}\n");
    const RunResult run = RunGame({"--headless", "--content", dir / "content", "--input", script, "--seconds",
                                   "0.6", "--trace", "-", "--watch", "UiGroup.alpha", "--watch",
                                   "TextLabel.text", "--watch", "Slider.value", "--prefs", dir / "prefs"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto trace = TraceLines(run.out);
    // Watches of one frame come in the order the keys were given.
    std::vector<std::string> changes;
    for (const auto& w : Events(trace, "watch"))
        changes.push_back(w["key"].get<std::string>() + "=" + w["value"].dump());
    const std::vector<std::string> expected = {
        "UiGroup.alpha=1.0",  "TextLabel.text=\"idle\"",         "Slider.value=0.5",
        "UiGroup.alpha=0.25", "TextLabel.text=\"volume moved\"", "Slider.value=0.75",
        "UiGroup.alpha=0.5"};
    EXPECT_EQ(changes, expected) << run.out;
    const auto errors = Events(trace, "input-error");
    ASSERT_EQ(errors.size(), 1u) << run.out;
    EXPECT_NE(errors[0].dump().find("Canvas/Hidden"), std::string::npos) << errors[0].dump();
}

}  // namespace
}  // namespace nc::e2e
