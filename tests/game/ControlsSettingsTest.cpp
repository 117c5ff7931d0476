// The controls page: waiting for a key or button and binding it, refusing one another action holds,
// cancelling, reset, the store across a restart, sprint toggle, inverted look and field of view.
#include "engine/core/Engine.h"
#include "engine/input/InputBindings.h"
#include "engine/prefs/Prefs.h"
#include "game/settings/ControlsSettingsManager.h"

#include "SettingsPageFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace nc::test {
namespace {

namespace fs = std::filesystem;

// Two rows (an engine action and a game one with its own defaults, on a part of the page not shown
// yet), the toggles, the slider and a player with its camera.
const char* kPage = R"({"name": "controls", "objects": [
  {"name": "Player", "components": [{"type": "PlayerInputs"}]},
  {"name": "Cam", "components": [{"type": "Camera", "fieldOfView": 62}]},
  {"name": "JumpRow", "components": [{"type": "ControlBindingRow", "action": "jump", "labelKey": "controls.jump",
      "keyText": "#JumpRow/Key:TextLabel", "buttonText": "#JumpRow/Pad:TextLabel"}],
   "children": [{"name": "Key", "components": [{"type": "TextLabel"}]},
                {"name": "Pad", "components": [{"type": "TextLabel"}]}]},
  {"name": "HintRow", "active": false, "components": [{"type": "ControlBindingRow", "action": "hint", "labelKey": "controls.hint",
      "key": "h", "gamepadButton": "y", "keyText": "#HintRow/Key:TextLabel", "buttonText": "#HintRow/Pad:TextLabel"}],
   "children": [{"name": "Key", "components": [{"type": "TextLabel"}]},
                {"name": "Pad", "components": [{"type": "TextLabel"}]}]},
  {"name": "Wait", "active": false, "components": [], "children": [{"name": "Prompt", "components": [{"type": "TextLabel"}]}]},
  {"name": "Message", "components": [{"type": "TextLabel"}]},
  {"name": "Sprint", "components": [{"type": "TextLabel"}]},
  {"name": "Invert", "components": [{"type": "TextLabel"}]},
  {"name": "Fov", "components": [{"type": "Slider", "value": 62, "minValue": 60, "maxValue": 100, "wholeNumbers": true,
      "onValueChanged": [{"target": "#Settings:ControlsSettingsManager", "op": "SetFieldOfView"}]}]},
  {"name": "FovValue", "components": [{"type": "TextLabel"}]},
  {"name": "Settings", "components": [{"type": "ControlsSettingsManager",
      "rows": ["#JumpRow:ControlBindingRow", "#HintRow:ControlBindingRow"], "capturePanel": "#Wait",
      "capturePrompt": "#Wait/Prompt:TextLabel", "message": "#Message:TextLabel",
      "sprintModeText": "#Sprint:TextLabel", "invertLookText": "#Invert:TextLabel", "fovSlider": "#Fov:Slider",
      "fovTextValue": "#FovValue:TextLabel", "playerInputs": "#Player:PlayerInputs", "playerCamera": "#Cam:Camera"}]}
]})";

// Runs the controls page against a real Input, with the page's actions called directly on the
// manager and the answering keys and buttons fed in frame by frame. A wait is opened for a row by
// its index in the page's "rows" list, 0 for jump and 1 for hint, and the next Press answers it.
// Results are read from the labels, the Input's bindings, the prefs and the player and camera in
// the scene. Start has to come first in each case, since it hands over the Input and brings up the
// page; stored values a case depends on are written before it.
class ControlsSettingsTest : public SettingsPageFixture<ControlsSettingsManager> {
protected:
    ControlsSettingsTest() : SettingsPageFixture(kPage, {}, NC_TEST_TMP) {}
    void Start() {
        // Handed over before the page starts, and again after Restart, which replaces the Input
        // object the context was given earlier.
        engine.Context().Provide<Input>(input.get());
        SettingsPageFixture::Start();
    }
    // A new run: a fresh input state and store over the same folder.
    void Restart() {
        OpenStore();
        // The new Input carries no binding from the run before, so a changed key seen after a
        // restart can only have come from the store.
        input = std::make_unique<Input>(engine.Context().time);
        Start();
    }
    // Two frames, one with the input down and one with it up again, so that a later Press of the
    // same key counts as a new press. An empty optional leaves that device alone.
    void Press(std::optional<Key> key, std::optional<GamepadButton> button = std::nullopt) {
        InputFeed feed(*input);
        feed.BeginFrame();
        if (key) feed.SetKey(*key, true);
        if (button) feed.SetGamepadButton(*button, true);
        engine.Frame(1.0 / 60.0);
        feed.BeginFrame();
        if (key) feed.SetKey(*key, false);
        if (button) feed.SetGamepadButton(*button, false);
        engine.Frame(1.0 / 60.0);
    }
    std::string Label(const char* object) { return On<ui::TextLabel>(object)->text; }
    // "#Wait" is the manager's capturePanel, so its own active flag tells whether an answer is
    // still awaited.
    bool Waiting() { return engine.ActiveScene()->Find("Wait")->ActiveSelf(); }

    // The engine belongs to the base class and is therefore built before this member, so its clock
    // can be used here.
    std::unique_ptr<Input> input = std::make_unique<Input>(engine.Context().time);
};

TEST_F(ControlsSettingsTest, RowsShowTheDefaultsAndAGameActionIsDefinedFromItsRow) {
    Start();
    EXPECT_EQ(Label("JumpRow/Key"), "SPACE");
    EXPECT_EQ(Label("JumpRow/Pad"), "A");
    // HintRow is inactive in the page, so these labels hold only if rows are filled in without
    // having to be shown.
    EXPECT_EQ(Label("HintRow/Key"), "H");
    EXPECT_EQ(Label("HintRow/Pad"), "Y");
    EXPECT_EQ(input->Bindings().Find("hint")->keys, std::vector<Key>{Key::H});
}

TEST_F(ControlsSettingsTest, TheNextKeyOrButtonIsBoundStoredAndSurvivesARestart) {
    Start();
    settings->WaitForKey(0);
    EXPECT_TRUE(Waiting());
    Press(Key::K);
    EXPECT_FALSE(Waiting());
    EXPECT_EQ(Label("JumpRow/Key"), "K");
    // The store keeps the enumerator's number under the action's name, so renumbering Key would
    // make saved bindings mean other keys.
    EXPECT_EQ(prefs->GetInt("bind.key.jump", -1), static_cast<int>(Key::K));
    settings->WaitForButton(1);
    Press(std::nullopt, GamepadButton::DpadUp);
    EXPECT_EQ(Label("HintRow/Pad"), "DPAD UP");

    Restart();
    EXPECT_EQ(Label("JumpRow/Key"), "K");
    // The whole list is compared: K has replaced Space, not joined it.
    EXPECT_EQ(input->Bindings().Find("jump")->keys, std::vector<Key>{Key::K});
    EXPECT_EQ(input->Bindings().Find("hint")->buttons, std::vector<GamepadButton>{GamepadButton::DpadUp});
}

TEST_F(ControlsSettingsTest, AKeyAnotherActionHoldsIsRefusedWithItsName) {
    Start();
    settings->WaitForKey(0);
    // Fed by hand instead of through Press because the hint must be checked while H is still down;
    // after Press it would be up and the check would prove nothing.
    InputFeed feed(*input);
    feed.BeginFrame();
    feed.SetKey(Key::H, true);
    engine.Frame(1.0 / 60.0);
    EXPECT_FALSE(input->Bindings().Down(*input, "hint")) << "the answer does not also give a hint";
    feed.BeginFrame();
    feed.SetKey(Key::H, false);
    engine.Frame(1.0 / 60.0);
    EXPECT_FALSE(Waiting());
    EXPECT_NE(Label("Message").find("hint"), std::string::npos) << Label("Message");
    // A refusal changes neither side: jump keeps Space and nothing is written to the store.
    EXPECT_EQ(input->Bindings().Find("jump")->keys, std::vector<Key>{Key::Space});
    EXPECT_FALSE(prefs->HasKey("bind.key.jump"));
}

TEST_F(ControlsSettingsTest, EscapeBCancelAndAClosedPageEndsTheWait) {
    Start();
    settings->WaitForKey(0);
    Press(Key::Escape);
    EXPECT_TRUE(Waiting()) << "Escape answers the wait's back action, not the key wait";
    // Escape left the wait open, so it is ended here, and the K that follows must then bind
    // nothing.
    settings->CancelWait();
    Press(Key::K);
    EXPECT_EQ(Label("JumpRow/Key"), "SPACE") << "cancelled";
    settings->WaitForButton(0);
    // B cancels a button wait instead of being bound, so the row still shows A.
    Press(std::nullopt, GamepadButton::B);
    EXPECT_EQ(Label("JumpRow/Pad"), "A");
    engine.ActiveScene()->Find("Wait")->SetActive(false);  // the page went away under it
    Press(Key::K);
    EXPECT_EQ(Label("JumpRow/Key"), "SPACE");
}

TEST_F(ControlsSettingsTest, ResetRestoresTheDefaultsAndClearsTheStore) {
    Start();
    settings->WaitForKey(0);
    Press(Key::K);
    settings->ResetBindings();
    EXPECT_EQ(Label("JumpRow/Key"), "SPACE");
    // Reset removes the stored key instead of writing Space into it.
    EXPECT_FALSE(prefs->HasKey("bind.key.jump"));
}

TEST_F(ControlsSettingsTest, SprintTogglesOnEachPressOnceChosen) {
    Start();
    PlayerInputs* player = On<PlayerInputs>("Player");
    // A true and then a false stand for a press and its release. When holding, sprint ends with
    // the release; after the toggle below, only presses change it: on, kept through the release,
    // then off.
    player->SprintInput(true);
    player->SprintInput(false);
    EXPECT_FALSE(player->sprint) << "hold by default";
    settings->ToggleSprintMode();
    EXPECT_EQ(prefs->GetInt("sprinttoggle", -1), 1);
    player->SprintInput(true);
    player->SprintInput(false);
    EXPECT_TRUE(player->sprint) << "the release does not end it";
    player->SprintInput(true);
    EXPECT_FALSE(player->sprint) << "the next press does";
}

TEST_F(ControlsSettingsTest, InvertLookFlipsOnlyTheVerticalLook) {
    // Stored before Start, so the first look is already inverted: (3, 2) comes out as (3, -2),
    // with the horizontal part untouched.
    prefs->SetInt("invertlook", 1);
    Start();
    PlayerInputs* player = On<PlayerInputs>("Player");
    player->LookInput({3.0f, 2.0f});
    EXPECT_EQ(player->look, (Vec2{3.0f, -2.0f}));
    settings->ToggleInvertLook();
    player->LookInput({3.0f, 2.0f});
    EXPECT_EQ(player->look, (Vec2{3.0f, 2.0f}));
    // Turning it off stores 0; a removed key would read as -1.
    EXPECT_EQ(prefs->GetInt("invertlook", -1), 0);
}

TEST_F(ControlsSettingsTest, FieldOfViewAppliesToThePlayerCameraWithinItsRange) {
    struct Case {
        std::optional<float> stored;
        float expected;
    };
    // With nothing stored the page's 62 stands. 90 lies within the slider's 60 to 100 and is kept,
    // while 30 is raised to 60 and 500 lowered to 100.
    const Case cases[] = {{std::nullopt, 62.0f}, {90.0f, 90.0f}, {30.0f, 60.0f}, {500.0f, 100.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "none");
        // Clears what an earlier pass left, so that a case without a stored value really starts
        // with none.
        prefs->DeleteKey("fov");
        if (c.stored) prefs->SetFloat("fov", *c.stored);
        Start();
        EXPECT_FLOAT_EQ(On<Camera>("Cam")->fieldOfView, c.expected);
        EXPECT_EQ(Label("FovValue"), std::to_string(static_cast<int>(c.expected)));
    }
    // Goes through the slider's onValueChanged entry in the page, which names SetFieldOfView, so
    // that binding is tested along with the method.
    On<ui::Slider>("Fov")->SetValue(75.0f);
    EXPECT_FLOAT_EQ(On<Camera>("Cam")->fieldOfView, 75.0f);
    EXPECT_FLOAT_EQ(prefs->GetFloat("fov"), 75.0f);
}

}  // namespace
}  // namespace nc::test
