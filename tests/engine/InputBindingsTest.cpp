// The binding map: a remapped key drives its action and the old one stops, a key or button another
// action holds is refused, reset restores the defaults, the store keeps the map across a restart,
// damaged stored values keep the defaults, and a key shortcut follows its action.
#include "engine/input/InputBindings.h"
#include "engine/prefs/Prefs.h"

#include "CoreFixtures.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/ui/KeyShortcut.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>

namespace nc::test {
namespace {

namespace fs = std::filesystem;

// Feeds key and button presses to an Input by hand, with no engine or window, and asks it which
// actions fired. Pressed plays one frame of input and runs a query on it, while bindings() reaches
// the map under test. The store tests extend this fixture with a folder of their own for Prefs.
// Only the shortcut test at the end stands apart, since it needs a whole engine and scene.
class InputBindingsTest : public ::testing::Test {
protected:
    // One frame with `key` (or `button`) pressed since the last; returns whether `query` saw it.
    bool Pressed(std::optional<Key> key, std::optional<GamepadButton> button,
                 const std::function<bool()>& query) {
        // Clears what the call before left held, so the same key counts as newly pressed again and
        // an old key cannot satisfy the query.
        feed.Reset();
        feed.BeginFrame();
        if (key) feed.SetKey(*key, true);
        if (button) feed.SetGamepadButton(*button, true);
        return query();
    }
    InputBindings& bindings() { return input.Bindings(); }

    // The order of these three matters: the input is built on the clock and the feed on the input,
    // and members are constructed as declared.
    Time clock;
    Input input{clock};
    InputFeed feed{input};
};

struct ActionCase {
    const char* action;
    Key oldKey;
    Key newKey;
    std::function<bool(const Input&)> query;
};

TEST_F(InputBindingsTest, ARemappedKeyDrivesItsActionAndTheOldOneNoLongerDoes) {
    // Remaps stay in place from row to row, so a new key here must not be held by any other action
    // at that point.
    const ActionCase cases[] = {
        {"forward", Key::W, Key::I, [](const Input& i) { return i.Move().y > 0.5f; }},
        {"left", Key::A, Key::J, [](const Input& i) { return i.Move().x < -0.5f; }},
        {"sprint", Key::LeftShift, Key::C, [](const Input& i) { return i.Sprint(); }},
        {"jump", Key::Space, Key::V, [](const Input& i) { return i.JumpDown(); }},
        {"interact", Key::E, Key::F, [](const Input& i) { return i.InteractDown(); }},
        {"pause", Key::Escape, Key::P, [](const Input& i) { return i.PauseDown(); }},
    };
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(c.action);
        const auto query = [&] { return c.query(input); };
        EXPECT_TRUE(Pressed(c.oldKey, std::nullopt, query)) << "the default";
        // An empty result means the key was bound; a refusal returns a name instead.
        EXPECT_EQ(bindings().BindKey(c.action, c.newKey), std::nullopt);
        EXPECT_TRUE(Pressed(c.newKey, std::nullopt, query));
        EXPECT_FALSE(Pressed(c.oldKey, std::nullopt, query));
    }
    EXPECT_FALSE(Pressed(Key::Up, std::nullopt, [&] { return input.Move().y > 0.5f; }))
        << "a remap replaces every default key, the arrow too";
    // Keys and buttons are bound separately: jump was given a new key above, and its button is
    // replaced only here.
    EXPECT_EQ(bindings().BindButton("jump", GamepadButton::Y), std::nullopt);
    EXPECT_TRUE(Pressed(std::nullopt, GamepadButton::Y, [&] { return input.JumpDown(); }));
    EXPECT_FALSE(Pressed(std::nullopt, GamepadButton::A, [&] { return input.JumpDown(); }));
}

TEST_F(InputBindingsTest, AKeyOrButtonAnotherActionHoldsIsRefusedNamingIt) {
    EXPECT_EQ(bindings().BindKey("jump", Key::W), "forward");
    EXPECT_EQ(bindings().BindKey("jump", Key::Up), "forward") << "a second default key counts too";
    // Holds for buttons as well: X belongs to interact by default, so sprint cannot take it.
    EXPECT_EQ(bindings().BindButton("sprint", GamepadButton::X), "interact");
    // No other action is in the way here, so the name handed back is the one that was asked for.
    EXPECT_EQ(bindings().BindKey("fly", Key::K), "fly") << "an unknown action";
    EXPECT_EQ(bindings().Find("jump")->keys, std::vector<Key>{Key::Space}) << "nothing changed";
    EXPECT_EQ(bindings().Find("sprint")->buttons, std::vector<GamepadButton>{GamepadButton::LeftStick});
    EXPECT_EQ(bindings().BindKey("jump", Key::Space), std::nullopt) << "its own key again is no conflict";
}

TEST_F(InputBindingsTest, ResetRestoresEveryDefault) {
    // The first list holds keys and the second buttons, so this action starts with H and no
    // button.
    bindings().Define("hint", {{Key::H}, {}});
    ASSERT_EQ(bindings().BindKey("forward", Key::I), std::nullopt);
    ASSERT_EQ(bindings().BindKey("hint", Key::W), std::nullopt) << "W is free once forward moved";
    // hint now holds W, a default key of forward. The reset must therefore restore the map as a
    // whole: putting forward back through the usual conflict check would be refused.
    bindings().ResetAll();
    EXPECT_EQ(bindings().Find("forward")->keys, (std::vector<Key>{Key::W, Key::Up}));
    EXPECT_EQ(bindings().Find("hint")->keys, std::vector<Key>{Key::H});
}

TEST_F(InputBindingsTest, DefineKeepsAnActionAlreadyKnown) {
    bindings().Define("hint", {{Key::H}, {}});
    ASSERT_EQ(bindings().BindKey("hint", Key::K), std::nullopt);
    bindings().Define("hint", {{Key::H}, {}});  // the next scene's shortcut
    EXPECT_EQ(bindings().Find("hint")->keys, std::vector<Key>{Key::K});
    // The same goes for an action the map starts with: jump keeps Space and does not take J.
    bindings().Define("jump", {{Key::J}, {}});
    EXPECT_EQ(bindings().Find("jump")->keys, std::vector<Key>{Key::Space});
}

TEST_F(InputBindingsTest, ASuspensionSilencesEveryActionAndLapsesByItself) {
    clock.frameCount = 10;
    // The limit is a frame number and includes that frame: at 10 the actions are silent, and at 12
    // they answer again without any call to end the suspension.
    bindings().SuspendThrough(11);
    feed.BeginFrame();
    feed.SetKey(Key::Space, true);
    EXPECT_FALSE(input.Jump());
    EXPECT_FALSE(input.JumpDown());
    EXPECT_TRUE(input.GetKeyDown(Key::Space)) << "the key itself is still seen, by the remapping";
    // The key is not pressed anew. Space is still held from before, so only the clock has changed.
    clock.frameCount = 12;
    EXPECT_TRUE(input.Jump());
}

class InputBindingsStoreTest : public InputBindingsTest {
protected:
    // Also cleared beforehand, in case a run that was cut short left a folder under the same
    // process id.
    void SetUp() override { fs::remove_all(folder); }
    void TearDown() override { fs::remove_all(folder); }
    // The process id keeps test processes running side by side out of each other's stored values.
    const fs::path folder = fs::path(NC_TEST_TMP) / ("bindings-prefs-" + std::to_string(::getpid()));
};

TEST_F(InputBindingsStoreTest, TheMapSurvivesARestartAndOnlyChangesAreStored) {
    {
        // The inner block ends this Prefs before the next one opens the same folder, so what is
        // read back has come through the store.
        Prefs prefs(folder);
        bindings().Define("hint", {{Key::H}, {}});
        // A swap: each key is free only once the other action has moved.
        ASSERT_EQ(bindings().BindKey("jump", Key::K), std::nullopt);
        // Space is free because jump has just moved to K. This move in turn gives up W, which jump
        // takes next.
        ASSERT_EQ(bindings().BindKey("forward", Key::Space), std::nullopt);
        ASSERT_EQ(bindings().BindKey("jump", Key::W), std::nullopt);
        ASSERT_EQ(bindings().BindButton("hint", GamepadButton::Y), std::nullopt);
        bindings().Store(prefs);
        EXPECT_FALSE(prefs.HasKey("bind.key.sprint")) << "a default is not stored";
    }
    Prefs prefs(folder);  // a new run
    // A new clock and Input, so nothing of the changed map can come from memory.
    Time otherClock;
    Input restarted(otherClock);
    // hint is not among the actions an Input starts with, so it is defined before Restore has a
    // button to give it.
    restarted.Bindings().Define("hint", {{Key::H}, {}});
    restarted.Bindings().Restore(prefs);
    EXPECT_EQ(restarted.Bindings().Find("forward")->keys, std::vector<Key>{Key::Space});
    // Each of the two stored keys is a default of the other action. A restore that checked them
    // one by one against the defaults would refuse the swap.
    EXPECT_EQ(restarted.Bindings().Find("jump")->keys, std::vector<Key>{Key::W});
    EXPECT_EQ(restarted.Bindings().Find("hint")->buttons, std::vector<GamepadButton>{GamepadButton::Y});
    // Only the button of hint was changed, so its key comes from the definition, not from the
    // store.
    EXPECT_EQ(restarted.Bindings().Find("hint")->keys, std::vector<Key>{Key::H});

    restarted.Bindings().ResetAll();
    // Storing a default map has to remove the old entries too; otherwise the next start would
    // bring the remap back.
    restarted.Bindings().Store(prefs);
    EXPECT_FALSE(prefs.HasKey("bind.key.forward")) << "reset clears the store";
    EXPECT_FALSE(prefs.HasKey("bind.pad.hint"));
}

TEST_F(InputBindingsStoreTest, DamagedStoredValuesKeepTheDefaults) {
    struct Case {
        const char* key;
        int value;
        const char* action;
        Binding expected;
    };
    // The first three rows hold codes that name no key or button. The last holds a real key, which
    // must be refused because interact already has it.
    const Case cases[] = {
        {"bind.key.jump", 9999, "jump", {{Key::Space}, {GamepadButton::A}}},
        {"bind.key.jump", -3, "jump", {{Key::Space}, {GamepadButton::A}}},
        {"bind.pad.jump", 99, "jump", {{Key::Space}, {GamepadButton::A}}},
        {"bind.key.jump",
         static_cast<int>(Key::E),
         "jump",
         {{Key::Space}, {GamepadButton::A}}},  // interact's
    };
    // Keeps complaints about the damaged values out of the test output. The setting is static, so
    // it is switched back on after the loop.
    Log::SetStderrEnabled(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.value));
        // A new store for each row, so one damaged value does not carry over into the next.
        Prefs prefs(fs::path{});
        prefs.SetInt(c.key, c.value);
        bindings().Restore(prefs);
        EXPECT_EQ(*bindings().Find(c.action), c.expected);
        // Matters most in the last row: a refused key must stay with the action that held it.
        EXPECT_EQ(bindings().Find("interact")->keys, std::vector<Key>{Key::E});
    }
    Log::SetStderrEnabled(true);
}

TEST(InputBindingsShortcutTest, AShortcutNamingAnActionFollowsItsRemap) {
    Engine engine(NC_TEST_TMP);
    Time clock;
    Input input(clock);
    // Provided before the scene is built, so the input is already there when the shortcut
    // component comes up.
    engine.Context().Provide<Input>(&input);
    std::vector<std::string> journal;
    Probe::journal = &journal;
    SceneData data;
    std::string error;
    // The action is not built in; the shortcut brings it along with h as its key. Pressing it
    // calls Ping on the Target probe, and that probe's label makes the journal entry hint:ping.
    ASSERT_TRUE(ParseSceneText(NC_TEST_TMP, "scenes/s.json", R"({"name": "s", "objects": [
      {"name": "Target", "components": [{"type": "Probe", "label": "hint"}]},
      {"name": "Shortcut", "components": [{"type": "KeyShortcut", "action": "hint", "key": "h",
          "onPress": [{"target": "#Target:Probe", "op": "Ping"}]}]}]})",
                               data, error))
        << error;
    std::unique_ptr<Scene> scene = InstantiateScene(engine.Context(), data, error);
    ASSERT_TRUE(scene) << error;
    scene->EndLoad();
    engine.SetScene(std::move(scene));
    // Presses one key, runs one engine frame and returns how often the probe was pinged in it. The
    // feed is reset first so the key of the previous call is no longer held, and the journal is
    // cleared so earlier pings are not counted.
    const auto press = [&](Key key) {
        InputFeed feed(input);
        feed.Reset();
        feed.BeginFrame();
        feed.SetKey(key, true);
        journal.clear();
        engine.Frame(1.0 / 60.0);
        return std::count(journal.begin(), journal.end(), "hint:ping");
    };
    EXPECT_EQ(press(Key::H), 1) << "the shortcut's key is the action's default";
    // Changes only the binding map, not the component, so the next presses show that the shortcut
    // looks its key up through the action.
    ASSERT_EQ(input.Bindings().BindKey("hint", Key::G), std::nullopt);
    EXPECT_EQ(press(Key::G), 1);
    EXPECT_EQ(press(Key::H), 0);
    // The journal is local to this test, and there is no fixture here to clear the static pointer
    // to it.
    Probe::journal = nullptr;
}

}  // namespace
}  // namespace nc::test
