// The pause menu on the game's own prefab beside the player's, in a level without the creature:
// what a pause changes and a resume gives back, the music slider while paused, the keys and pages,
// the way out to the main menu and a menu left unwired; focus losses, and the hold under an ad.
#include "engine/ads/AdService.h"
#include "engine/anim/AnimationModule.h"
#include "engine/anim/Animator.h"
#include "engine/anim/FollowCamera.h"
#include "game/BuildSettings.h"
#include "engine/audio/AudioMixers.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/render/QualitySettings.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/prefs/Prefs.h"
#include "engine/setup/EngineBuilder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "game/flow/LoadingManager.h"
#include "game/flow/PauseMenuManager.h"
#include "game/player/FirstPersonController.h"
#include "game/player/PlayerControl.h"
#include "game/settings/AudioSettingsManager.h"

#include "GameFixtures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <sstream>

namespace nc::test {
namespace {

namespace fs = std::filesystem;

// The two prefabs cannot link to each other from the inside, so the overrides do it by path: the
// player takes its settings manager from the menu's options, and the menu takes the player's touch
// controls, animator and follow camera. The floor is 0.1 thick with its centre at -0.05, which
// puts its top at height 0.
const char* kLevel = R"({"name": "level", "objects": [
  {"name": "Floor", "position": [0, -0.05, 0], "components": [{"type": "BoxCollider", "size": [60, 0.1, 60]}]},
  {"prefab": "prefabs/player.json", "name": "Player",
   "overrides": {":FirstPersonController": {"settingsManager": "#PauseMenu/GameOptions:GameSettingsManager"}}},
  {"prefab": "prefabs/ui/pause_menu.json", "name": "PauseMenu",
   "overrides": {":PauseMenuManager": {"playerUI": "#Player/TouchControls", "playerAnimator": "#Player/Body:Animator",
                                       "cmv": "#Player/MainCamera:FollowCamera"}}},
  {"name": "Language", "components": [{"type": "LanguageSettings"}]}
]})";

// Load stamps this index on the level, and the main menu test compares against it to tell the
// level from the loading screen.
constexpr int kLevelScene = 2;

// Holds a running engine with the level loaded and the first PauseMenuManager in pause. Members
// are built in declaration order and lean on it: modules are built into the engine, audio is a
// reference taken from modules, and input reads the engine's clock. Moving one of these above what
// it uses would read a member not yet constructed.
class PauseMenuTest : public ::testing::Test {
protected:
    // The flag must come through the constructor because the modules are built while the fixture
    // is constructed, before SetUp could choose them.
    explicit PauseMenuTest(bool withAds = false) : modules(Modules(withAds).Build(engine)) {}
    // Static, so it can be called from the initialiser list without touching a half-built fixture.
    static EngineBuilder Modules(bool withAds) {
        EngineBuilder builder;
        builder.App().Physics().Audio(AudioOutput::Silent).Animation();
        if (withAds) builder.Ads();
        return builder;
    }
    // The folder is emptied first so that the volumes are the defaults the tests count on, and the
    // services are provided before Load because the scene is instantiated from that context. The
    // trace is opened before Load too, so messages logged while the scene starts are in it.
    void SetUp() override {
        fs::remove_all(folder);
        prefs = std::make_unique<Prefs>(folder);
        engine.Context().Provide<Prefs>(prefs.get());
        engine.Context().Provide<Input>(&input);
        engine.Context().Provide<QualitySettings>(&quality);  // the graphics page applies a level
        engine.Context().trace.OpenStream(&trace);
        std::string error;
        ASSERT_TRUE(engine.LoadCatalogue(error)) << error;
        engine.SetDeterministicLoads(true);
        Load(kLevel);
    }
    // The context was given plain pointers to services this fixture owns, so the engine shuts down
    // while they still exist. The preferences go next, and their folder last.
    void TearDown() override {
        engine.Shutdown();
        prefs.reset();
        fs::remove_all(folder);
    }
    // Replaces the running scene with one parsed from the text. The index is set before the scene
    // is instantiated from the data. A fatal failure on the way through SetUp keeps the test body
    // from running, which is why the tests use pause without checking it.
    void Load(const char* text) {
        SceneData data;
        std::string error;
        ASSERT_TRUE(ParseSceneText(NC_SOURCE_DIR "/content", "scenes/level.json", text, data, error))
            << error;
        data.buildIndex = kLevelScene;
        std::unique_ptr<Scene> scene = InstantiateScene(engine.Context(), data, error);
        ASSERT_TRUE(scene) << error;
        scene->EndLoad();
        engine.SetScene(std::move(scene));
        // One frame lets the new components start before a test looks at them.
        Frame();
        // Taken afresh after each load, since the former pointer belonged to the scene just
        // replaced. The scene must contain at least one PauseMenuManager, or front() has nothing
        // to return.
        pause = engine.ActiveScene()->ComponentsOf<PauseMenuManager>().front();
    }
    void Frame() { engine.Frame(1.0 / 60.0); }
    // One frame with a key or gamepad button down, then one with it up.
    void Press(Key key) {
        // The frame with the key up matters as much as the press: without it the next Press of the
        // same key would look like one long hold. A Press therefore costs two frames, 2/60 s,
        // which the timed test below subtracts.
        InputFeed feed(input);
        feed.BeginFrame();
        feed.SetKey(key, true);
        Frame();
        feed.BeginFrame();
        feed.SetKey(key, false);
        Frame();
    }
    void Press(GamepadButton button) {
        InputFeed feed(input);
        feed.BeginFrame();
        feed.SetGamepadButton(button, true);
        Frame();
        feed.BeginFrame();
        feed.SetGamepadButton(button, false);
        Frame();
    }
    // A focus change as the game's window reports it; the app services tell the scene's listeners.
    void Focus(bool focused) { engine.SetFocus(focused); }
    SceneObject* Find(const std::string& path) { return engine.ActiveScene()->Find(path); }
    // Counts an object as hidden when a parent is off, so a check on PauseMenu/Menu/Buttons covers
    // the menu above it as well. The path must exist, as the result of Find is used unchecked.
    bool Shown(const std::string& path) { return Find(path)->ActiveInHierarchy(); }
    // Invokes the button's handlers directly, with no pointer or hit test, so it shows what a
    // button does and not that it can be reached on the screen.
    void Click(const std::string& button) { Find(button)->GetComponent<ui::Button>()->onClick.Invoke(); }
    // The level now in the mixer, in decibels. It differs from audioManager->musicVolumeValue, the
    // player's setting, while a pause holds the music down. The starting 99 is a value no test
    // expects, so a failed read cannot pass for a real level.
    float Music() {
        AudioMixers& mixers = engine.Context().Get<AudioMixers>();
        float db = 99.0f;
        EXPECT_TRUE(mixers.GetFloat(mixers.Mixer("GameMixer"), "musicVol", db));
        return db;
    }
    // Control and Frozen are not opposites: with just one of the two flags set both return false,
    // so a half-frozen player fails whichever check is made.
    static bool Control() { return FirstPersonController::canMove && FirstPersonController::canLook; }
    static bool Frozen() { return !FirstPersonController::canMove && !FirstPersonController::canLook; }

    // One folder per test process: CTest runs the cases side by side.
    const fs::path folder = fs::path(NC_TEST_TMP) / ("pause-prefs-" + std::to_string(getpid()));
    Engine engine{NC_SOURCE_DIR "/content"};
    std::unique_ptr<EngineModules> modules;
    AudioModule& audio = modules->Audio();
    Input input{engine.Context().time};
    QualitySettings quality;
    // Made in SetUp and not here, because the folder has to be emptied before the preferences open
    // it.
    std::unique_ptr<Prefs> prefs;
    std::ostringstream trace;
    PauseMenuManager* pause = nullptr;
};

// Walks through everything a pause touches, then checks the same list after the resume.
TEST_F(PauseMenuTest, APauseStillsThePlayerSideAndAResumeGivesEachBack) {
    EXPECT_FALSE(Shown("PauseMenu/Menu"));
    EXPECT_FALSE(Shown("PauseMenu/BlackPanel"));
    ASSERT_TRUE(input.CursorLocked());
    // With empty preferences the music slider stands at 0.7, and 20 * log10(0.7) is about -3.1 dB.
    // This value is what the resume has to bring back.
    const float level = pause->audioManager->musicVolumeValue;
    EXPECT_NEAR(level, 20.0f * std::log10(0.7f), 1e-5f);

    // ShowPauseMenu is a toggle: this call opens the menu and the same call further down closes
    // it.
    pause->ShowPauseMenu();
    EXPECT_TRUE(Shown("PauseMenu/Menu/Buttons"));
    EXPECT_TRUE(Frozen());
    EXPECT_EQ(pause->cmv->noiseProfile, pause->pauseSettings);
    EXPECT_FALSE(Shown("Player/TouchControls"));
    // The pause lowers the mixer's parameter and leaves the setting alone, so the resume can
    // restore the level from the setting.
    EXPECT_FLOAT_EQ(Music(), -80.0f);
    EXPECT_FLOAT_EQ(pause->playerAnimator->speed, 0.0f);
    EXPECT_FALSE(input.CursorLocked()) << "the menu's buttons need the pointer";
    // Half a second of frames, enough for a controller that still chose noise profiles to replace
    // the paused one.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(pause->cmv->noiseProfile, pause->pauseSettings) << "a frozen controller leaves the profile";

    pause->ShowPauseMenu();
    EXPECT_FALSE(Shown("PauseMenu/Menu"));
    EXPECT_TRUE(Control());
    EXPECT_EQ(pause->cmv->noiseProfile, pause->idleSettings);
    EXPECT_FLOAT_EQ(Music(), level);
    EXPECT_TRUE(Shown("Player/TouchControls"));
    EXPECT_FLOAT_EQ(pause->playerAnimator->speed, 1.0f);
    EXPECT_TRUE(input.CursorLocked());
    EXPECT_EQ(trace.str().find("[error]"), std::string::npos) << "no creature, and nothing asks for one";
}

// Separates two kinds of restoring. Control and the noise profile go to fixed values, free and
// idle, however the pause found them, while the cursor returns to the state the pause remembered.
TEST_F(PauseMenuTest, AResumeRestoresControlAndTheIdleNoiseWhateverTheyWere) {
    pause->cmv->noiseProfile = nullptr;  // whatever the controller or a shake had left
    // The flags are written directly and no PlayerControl hold stands behind them, so once the
    // pause lets go of its own hold nothing keeps the player frozen.
    FirstPersonController::canMove = FirstPersonController::canLook = false;  // a gate nobody holds
    input.SetCursorLocked(false);  // a page such as the notebook had freed it
    pause->ShowPauseMenu();
    pause->ShowPauseMenu();
    EXPECT_TRUE(Control());
    EXPECT_EQ(pause->cmv->noiseProfile, pause->idleSettings);
    EXPECT_FALSE(input.CursorLocked()) << "the cursor goes back to what it was";
}

// While paused the music is at -80 dB, so hearing the new level at once means the slider writes to
// the mixer even then. The resume must use the setting as it is now: a level remembered from the
// moment of pausing would bring back -3.1 dB.
TEST_F(PauseMenuTest, TheMusicSliderMovedWhilePausedIsHeardAtOnceAndKept) {
    pause->ShowPauseMenu();
    Click("PauseMenu/Menu/Buttons/Options");
    Click("PauseMenu/Options/Audio");
    ASSERT_TRUE(Shown("PauseMenu/AudioOptions/Page"));
    Find("PauseMenu/AudioOptions/Page/Music")->GetComponent<ui::Slider>()->SetValue(0.5f);
    // Half the slider is 20 * log10(0.5), about -6.0 dB.
    const float level = 20.0f * std::log10(0.5f);
    EXPECT_NEAR(Music(), level, 1e-5f);
    Press(Key::Escape);
    EXPECT_NEAR(Music(), level, 1e-5f);
    EXPECT_NEAR(pause->audioManager->musicVolumeValue, level, 1e-5f);
}

// Starts with the two toggling inputs mixed, opening by key and closing by gamepad, to show that
// both act on the same state.
TEST_F(PauseMenuTest, EscapeAndStartToggleThePauseAndTheButtonsOpenOnePageAtATime) {
    Press(Key::Escape);
    EXPECT_TRUE(Shown("PauseMenu/Menu/Buttons"));
    EXPECT_TRUE(Frozen());
    Press(GamepadButton::Start);
    EXPECT_FALSE(Shown("PauseMenu/Menu"));
    EXPECT_TRUE(Control());
    Press(GamepadButton::Start);
    ASSERT_TRUE(Shown("PauseMenu/Menu"));

    // The pages of which exactly one may be showing while the menu is open.
    const char* pages[] = {"PauseMenu/Menu/Buttons", "PauseMenu/Options", "PauseMenu/GameOptions/Page",
                           "PauseMenu/AudioOptions/Page"};
    // Checks the named page is up and the other three are down. The names are compared as strings
    // because comparing the pointers would test addresses instead of text.
    auto only = [&](const char* page) {
        for (const char* each : pages) EXPECT_EQ(Shown(each), std::string(each) == page) << each;
    };
    struct Step {
        const char* button;
        const char* page;
    };
    // A walk in which each button must be on the page the step before it opened. It goes down both
    // option branches and back up, then ends on the audio page so that the Escape after the loop
    // is pressed from deep inside.
    for (const Step& step : {Step{"PauseMenu/Menu/Buttons/Options", "PauseMenu/Options"},
                             Step{"PauseMenu/Options/Game", "PauseMenu/GameOptions/Page"},
                             Step{"PauseMenu/GameOptions/Page/Back", "PauseMenu/Options"},
                             Step{"PauseMenu/Options/Audio", "PauseMenu/AudioOptions/Page"},
                             Step{"PauseMenu/AudioOptions/Page/Back", "PauseMenu/Options"},
                             Step{"PauseMenu/Options/Back", "PauseMenu/Menu/Buttons"},
                             Step{"PauseMenu/Menu/Buttons/Options", "PauseMenu/Options"},
                             Step{"PauseMenu/Options/Audio", "PauseMenu/AudioOptions/Page"}}) {
        SCOPED_TRACE(step.button);
        Click(step.button);
        only(step.page);
        EXPECT_TRUE(Shown("PauseMenu/Menu/Heading"));
    }

    Press(Key::Escape);  // from a page deep in the options: resumes
    EXPECT_FALSE(Shown("PauseMenu/Menu"));
    EXPECT_FALSE(Shown("PauseMenu/AudioOptions/Page"));
    EXPECT_TRUE(Control());
    Press(Key::Escape);
    // The menu opens on its first page again and not on the audio page it was closed from.
    only("PauseMenu/Menu/Buttons");

    Click("PauseMenu/Menu/Buttons/Resume");
    EXPECT_FALSE(Shown("PauseMenu/Menu"));
    EXPECT_TRUE(Control());
}

// Brackets the delay between the click and the scene change. The steps add up to 0.5 + 2/60 +
// (0.95 - 2/60) = 1.45 s with the level still active, and 1.55 s with the loading screen up, so
// the change must fall between the two.
TEST_F(PauseMenuTest, TheMainMenuButtonCoversTheScreenAndReachesTheLoadingScreenLater) {
    Press(Key::Escape);
    Click("PauseMenu/Menu/Buttons/MainMenu");
    EXPECT_TRUE(Shown("PauseMenu/BlackPanel")) << "at once";
    RunSeconds(engine, 0.5);
    Press(Key::Escape);  // too late to resume: the level is being left
    EXPECT_TRUE(Shown("PauseMenu/Menu"));
    // The two frames spent in Press have already moved the clock and are taken off here.
    RunSeconds(engine, 0.95 - 2.0 / 60.0);
    EXPECT_EQ(engine.ActiveSceneIndex(), kLevelScene);
    EXPECT_TRUE(Frozen()) << "control stays frozen while leaving";
    EXPECT_FLOAT_EQ(Music(), -80.0f);
    RunSeconds(engine, 0.1);
    EXPECT_EQ(engine.ActiveSceneIndex(), LoadingManager::kLoadingScene);
    // The loading screen learns where to go from this static index, so reaching it is half of the
    // job and the index is the other half.
    EXPECT_EQ(LoadingManager::loadSceneIndex, LoadingManager::kMainMenuScene);
}

// Losing focus does two separate things, opening the menu and muting the output. Regaining it
// undoes just the mute, so the player is not thrown back into a moving level.
TEST_F(PauseMenuTest, AFocusLossPausesAndMutesOnceAndFocusBackOnlyUnmutes) {
    ASSERT_TRUE(input.CursorLocked());
    Focus(false);
    EXPECT_TRUE(Shown("PauseMenu/Menu/Buttons"));
    EXPECT_TRUE(Frozen());
    EXPECT_TRUE(audio.Muted());
    // A handler that called the toggle for every loss would close the menu here.
    Focus(false);  // while paused: nothing changes, the menu is not closed again
    EXPECT_TRUE(Shown("PauseMenu/Menu"));
    Focus(true);
    EXPECT_FALSE(audio.Muted());
    EXPECT_TRUE(Shown("PauseMenu/Menu")) << "the player resumes";
    EXPECT_TRUE(Frozen());
    EXPECT_FALSE(input.CursorLocked()) << "the menu's buttons keep the pointer";
    Press(Key::Escape);
    EXPECT_TRUE(input.CursorLocked()) << "the resume takes it back";
    // Muting is kept apart from the mixer: if it had worked by lowering masterVol, this value
    // could have been left different from the setting.
    float master = 0.0f;
    AudioMixers& mixers = engine.Context().Get<AudioMixers>();
    ASSERT_TRUE(mixers.GetFloat(mixers.Mixer("GameMixer"), "masterVol", master));
    EXPECT_FLOAT_EQ(master, pause->audioManager->masterVolumeValue)
        << "the player's volume was never touched";
}

// An ad over the level: the real service with a loaded interstitial.
class PauseUnderAdTest : public PauseMenuTest {
protected:
    // Asks the base for the ad module, which the ads reference below needs. The base is fully
    // constructed first, so modules already exists by then.
    PauseUnderAdTest() : PauseMenuTest(true) {}
    // Initialising and loading take engine time, so frames are run past each duration with a 0.05
    // s margin, three frames at 60 a second. The load is asked for after the service has had time
    // to come up.
    void SetUp() override {
        PauseMenuTest::SetUp();
        unit = ads.CreateInterstitial("Interstitial_Android");
        ads.Initialize(std::string(kAdGameId));
        RunSeconds(engine, AdService::kInitSeconds + 0.05);
        unit->Load();
        RunSeconds(engine, AdService::kLoadSeconds + 0.05);
        ASSERT_TRUE(unit->IsLoaded());
    }
    // Runs out the interstitial's countdown before closing it, then confirms that nothing is
    // showing any more.
    void Close() {
        RunSeconds(engine, AdService::kInterstitialCountdown + 0.05);
        ads.CloseShowing();
        ASSERT_FALSE(ads.Showing());
    }
    // Valid just because this fixture builds its modules with ads.
    AdService& ads = modules->Ads();
    std::shared_ptr<AdUnit> unit;
};

// The state before the ad is deliberately not the normal one, so a return to defaults would be
// noticed. Control must stay frozen through the call's hold and the touch controls must stay
// hidden, although a menu resume would have shown them.
TEST_F(PauseUnderAdTest, TheLevelHoldsStillWithoutTheMenuAndGoesOnExactlyAsItWas) {
    // As during the phone call: control frozen and the on-screen controls away.
    PlayerControl::Hold(engine.Context(), ControlHold::Call);
    Find("Player/TouchControls")->SetActive(false);
    // Taken before the ad so the comparison afterwards is with what was there, whatever it was,
    // and not with the idle profile.
    const std::shared_ptr<NoiseProfile> noise = pause->cmv->noiseProfile;
    const float music = Music();
    unit->Show();
    EXPECT_FALSE(Shown("PauseMenu/Menu")) << "the ad covers the game; the menu stays shut";
    EXPECT_TRUE(Frozen());
    EXPECT_FLOAT_EQ(pause->playerAnimator->speed, 0.0f);
    EXPECT_EQ(pause->cmv->noiseProfile, pause->pauseSettings);
    EXPECT_TRUE(audio.Muted());
    EXPECT_FALSE(input.CursorLocked()) << "the ad's close button needs the pointer";
    Close();
    // The ad's hold is gone but the call's is not, and control is free only when no hold is left.
    EXPECT_TRUE(Frozen()) << "the call still holds control";
    EXPECT_FALSE(Shown("Player/TouchControls"));
    EXPECT_EQ(pause->cmv->noiseProfile, noise);
    EXPECT_FLOAT_EQ(pause->playerAnimator->speed, 1.0f);
    EXPECT_FLOAT_EQ(Music(), music);
    EXPECT_FALSE(audio.Muted());
    EXPECT_TRUE(input.CursorLocked());
}

// Opens and closes the menu in the different orders an ad allows. The cases share one level, so
// each has to end unpaused, unmuted and with an ad loaded for the next.
TEST_F(PauseUnderAdTest, AMenuOpenedUnderTheAdStaysOpenAfterItAndAMenuClosedUnderItResumes) {
    struct Case {
        const char* name;
        bool menuBefore;
        bool focusLostUnderAd;  // opens the menu if it was shut
        bool menuAfter;
    };
    for (const Case& c :
         {Case{"focus lost under the ad", false, true, true}, Case{"paused before the ad", true, false, true},
          Case{"resumed under the ad", true, false, false}}) {
        SCOPED_TRACE(c.name);
        if (c.menuBefore) pause->ShowPauseMenu();
        unit->Show();
        if (c.focusLostUnderAd) Focus(false);
        // True for the third case alone: the menu was open before the ad and this toggle shuts it
        // while the ad is still up. Control then has to wait for Close.
        if (c.menuBefore && !c.menuAfter) pause->ShowPauseMenu();
        EXPECT_EQ(Shown("PauseMenu/Menu"), c.menuAfter);
        Close();
        EXPECT_EQ(Shown("PauseMenu/Menu"), c.menuAfter);
        EXPECT_EQ(Frozen(), c.menuAfter);
        EXPECT_EQ(Shown("Player/TouchControls"), !c.menuAfter);
        // An open menu keeps the music down after the ad has gone; otherwise it is back at the
        // player's setting.
        EXPECT_FLOAT_EQ(Music(), c.menuAfter ? -80.0f : pause->audioManager->musicVolumeValue);
        if (c.menuAfter) pause->ShowPauseMenu();  // the player resumes
        EXPECT_TRUE(Control());
        EXPECT_EQ(pause->cmv->noiseProfile, pause->idleSettings);
        EXPECT_TRUE(input.CursorLocked());
        // In the first case this ends the focus loss that muted the sound. The other two never
        // lost focus, and for them it must change nothing.
        Focus(true);
        EXPECT_FALSE(audio.Muted());
        RunSeconds(engine, 0.2);
        // A shown interstitial has been used up, so the next case needs a new load.
        unit->Load();
        RunSeconds(engine, AdService::kLoadSeconds + 0.05);
        ASSERT_TRUE(unit->IsLoaded());
    }
}

// With just pauseMenu linked, the message has to list the other eight links by field name in a
// single line. Errors are kept off stderr during the load because they are expected, and the test
// reads them from the trace.
TEST_F(PauseMenuTest, AMenuMissingItsWiringSaysWhatAndStaysOff) {
    Log::SetStderrEnabled(false);
    Load(R"({"name": "level", "objects": [
      {"name": "Menu"},
      {"name": "Pause", "components": [{"type": "PauseMenuManager", "pauseMenu": "#Menu"}]}]})");
    Log::SetStderrEnabled(true);
    EXPECT_NE(
        trace.str().find("PauseMenuManager on Pause: not linked: playerUI, playerAnimator, gameAudioMixer, "
                         "audioManager, cmv, idleSettings, pauseSettings, blackPanelLast"),
        std::string::npos)
        << trace.str();
    // Pausing would also leave Menu active, so the control check is what shows that the call did
    // nothing. Menu still being on shows that the start did not hide it, as a wired menu does.
    pause->ShowPauseMenu();
    EXPECT_TRUE(Find("Menu")->ActiveSelf()) << "left as it was";
    EXPECT_TRUE(Control());
}

}  // namespace
}  // namespace nc::test
