// Key shortcuts: a press of the key or the gamepad button calls the bound operations once, a held
// key does not repeat, a hidden shortcut does nothing, and an unknown name is said.
#include "CoreFixtures.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/ui/KeyShortcut.h"

#include <gtest/gtest.h>

#include <sstream>

namespace nc::test {
namespace {

TEST(UiKeyShortcutTest, APressCallsTheBoundOperationsOnce) {
    Engine engine(NC_TEST_TMP);
    Time clock;
    Input input(clock);
    engine.Context().Provide<Input>(&input);
    std::vector<std::string> journal;
    // The probe writes through a static pointer to this local vector, so it is set back to null at
    // the end, before the vector goes.
    Probe::journal = &journal;
    std::ostringstream trace;
    // Opened before the scene is made, so that messages about the broken shortcut's names are
    // caught whenever they are written.
    engine.Context().trace.OpenStream(&trace);
    SceneData data;
    std::string error;
    ASSERT_TRUE(ParseSceneText(NC_TEST_TMP, "scenes/s.json", R"({"name": "s", "objects": [
      {"name": "Target", "components": [{"type": "Probe", "label": "book"}]},
      {"name": "Shortcut", "components": [{"type": "KeyShortcut", "key": "tab", "gamepadButton": "back",
          "onPress": [{"target": "#Target:Probe", "op": "Ping"}]}]},
      {"name": "Broken", "components": [{"type": "KeyShortcut", "key": "hyperspace", "gamepadButton": "z"}]}]})",
                               data, error))
        << error;
    // The Broken object is meant to complain, so stderr is kept quiet while the scene is made.
    Log::SetStderrEnabled(false);
    std::unique_ptr<Scene> scene = InstantiateScene(engine.Context(), data, error);
    Log::SetStderrEnabled(true);
    ASSERT_TRUE(scene) << error;
    scene->EndLoad();
    engine.SetScene(std::move(scene));
    // Feeds one frame and counts the pings it caused. Clearing the journal before the engine runs
    // keeps earlier presses out of the count. The gamepad button is set on every call too, so
    // leaving out the last argument releases it.
    auto frame = [&](Key key, bool down, bool pad = false) {
        InputFeed feed(input);
        feed.BeginFrame();
        feed.SetKey(key, down);
        feed.SetGamepadButton(GamepadButton::Back, pad);
        journal.clear();
        engine.Frame(1.0 / 60.0);
        return std::count(journal.begin(), journal.end(), "book:ping");
    };
    EXPECT_EQ(frame(Key::Tab, false), 0);
    EXPECT_EQ(frame(Key::Tab, true), 1);
    EXPECT_EQ(frame(Key::Tab, true), 0) << "held, not pressed again";
    EXPECT_EQ(frame(Key::Tab, false), 0);
    EXPECT_EQ(frame(Key::E, true), 0) << "another key";
    EXPECT_EQ(frame(Key::E, false, true), 1) << "the gamepad's button";
    engine.ActiveScene()->Find("Shortcut")->SetActive(false);
    // Releases the gamepad button and leaves Tab up, so the next call is a fresh press and its
    // zero can only come from the inactive object.
    frame(Key::Tab, false);
    EXPECT_EQ(frame(Key::Tab, true), 0) << "hidden with its panel";
    EXPECT_NE(trace.str().find("KeyShortcut on Broken: no key called 'hyperspace'"), std::string::npos);
    EXPECT_NE(trace.str().find("KeyShortcut on Broken: no gamepad button called 'z'"), std::string::npos);
    Probe::journal = nullptr;
}

}  // namespace
}  // namespace nc::test
