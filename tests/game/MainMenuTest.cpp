// The main-menu scene's own behaviour: the title prompt and its hand-over to the menu, pages shown
// and hidden by index, the ways out, and the promotion popup with its links.
#include "engine/app/AppServices.h"
#include "game/BuildSettings.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/setup/EngineBuilder.h"
#include "engine/ui/UiGroup.h"
#include "game/flow/LoadingManager.h"
#include "game/flow/MainMenuManager.h"
#include "game/flow/ShowGamesPopupManager.h"
#include "game/flow/StartMenuManager.h"

#include "ContentFolder.h"
#include "GameFixtures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace nc::test {
namespace {

namespace fs = std::filesystem;

// The content folder holds just two scenes, the bedroom (2) and the loading screen (5), which the
// play button's path needs. The menu scene itself is not in the catalogue: SetUp() builds it from
// kMenuScene.
fs::path MenuGame() {
    return ContentFolder("main-menu").Scene(2, "bedroom").Scene(5, "loading").Root();
}

// The menu scene's wiring, as the real scene has it, with nothing to look at.
constexpr const char* kMenuScene = R"({"name": "mainmenu", "objects": [
  {"name": "Music", "components": [{"type": "SoundSource"}]},
  {"name": "Flow", "components": [
    {"type": "StartMenuManager", "menu": "#Pages/Main", "pressAnyKeyAlpha": "#Prompt:UiGroup",
     "pressAnykeyObj": "#Prompt", "menuMusicSrc": "#Music:SoundSource", "music": "Music"},
    {"type": "MainMenuManager", "menus": ["#Pages/Main", "#Pages/Options", "#Pages/Exit"], "blackPanle": "#Black"},
    {"type": "ShowGamesPopupManager", "menu": "#Pages/Main", "social": "#Pages/Social",
     "hollowmereGame": "#Hollowmere", "quarrelwickGame": "#Quarrelwick"}]},
  {"name": "Prompt", "components": [{"type": "UiGroup"}]},
  {"name": "Pages", "children": [
    {"name": "Main", "active": false}, {"name": "Options", "active": false},
    {"name": "Exit", "active": false}, {"name": "Social", "active": false}]},
  {"name": "Hollowmere", "active": false},
  {"name": "Quarrelwick", "active": false},
  {"name": "Black", "active": false}]})";

// Each test starts on the title screen with one frame already run. Tests move time on with
// Frame(), Seconds() and Press(), then read the outcome from three places: the objects' active
// flags, the trace text (what was shown, opened or changed, and how often) and the collected log
// messages.
class MainMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetStderrEnabled(false);
        // The sink writes into this fixture's log, so TearDown() has to remove it before the
        // fixture goes away.
        sink = Log::AddSink([this](Log::Level, std::string_view m) { log.emplace_back(m); });
        std::string error;
        ASSERT_TRUE(engine.LoadCatalogue(error)) << error;
        engine.SetDeterministicLoads(true);
        // The trace has to be open before the scene is set, since Count() can find only what was
        // written to this stream.
        engine.Context().trace.OpenStream(&trace);
        // With opening switched off no browser starts, yet accepted addresses still leave a "url"
        // event in the trace, which is what the link tests count.
        app.SetUrlOpeningEnabled(false);
        engine.Context().Provide<Input>(&input);
        input.SetCursorLocked(true);  // as a level leaves it
        // A fatal failure here ends SetUp() and the test body is skipped, so the three pointers
        // below are never used unset.
        ASSERT_TRUE(SetSceneFromText(engine, kMenuScene, error)) << error;
        Scene& scene = *engine.ActiveScene();
        title = scene.ComponentsOf<StartMenuManager>().front();
        menu = scene.ComponentsOf<MainMenuManager>().front();
        popup = scene.ComponentsOf<ShowGamesPopupManager>().front();
        Frame();
    }
    void TearDown() override {
        Log::RemoveSink(sink);
        Log::SetStderrEnabled(true);
    }
    void Frame(bool pressed = false) { FrameWithSpace(engine, input, pressed); }
    void Seconds(double s) { RunSeconds(engine, s); }
    // A press is one frame down and one frame up, so two calls in a row are two separate presses.
    // Each call also takes 2/60 s, which the timed tests have to count.
    void Press() {
        Frame(true);
        Frame(false);
    }
    bool Shown(const char* path) { return engine.ActiveScene()->Find(path)->ActiveSelf(); }
    // The main page up, as the title screen leaves it.
    void ToMainPage() {
        Press();
        Seconds(1.5);
        ASSERT_TRUE(Shown("Pages/Main"));
    }
    // Counts trace lines that contain the piece, not occurrences: a line holding it twice still
    // counts once. The trace is never cleared, so the number covers the whole test so far.
    int Count(const std::string& piece) const {
        int n = 0;
        std::istringstream lines(trace.str());
        for (std::string line; std::getline(lines, line);)
            if (line.find(piece) != std::string::npos) ++n;
        return n;
    }
    // Either game may be drawn, so both are counted. This counts showings, not what is visible
    // now: a popup that has been closed stays in the number.
    int PopupsShown() const {
        return Count(R"("obj":"Hollowmere","on":true)") + Count(R"("obj":"Quarrelwick","on":true)");
    }
    bool Logged(const std::string& piece) const {
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& l) { return l.find(piece) != l.npos; });
    }

    // The order of these members matters: the modules are built from the engine, app refers into
    // the modules, and input takes the clock, so each must be declared after what it uses.
    Engine engine{MenuGame()};
    std::unique_ptr<EngineModules> modules = EngineBuilder().App().Build(engine);
    AppServices& app = modules->App();
    Time clock;
    Input input{clock};
    std::ostringstream trace;
    std::vector<std::string> log;
    int sink = 0;
    StartMenuManager* title = nullptr;
    MainMenuManager* menu = nullptr;
    ShowGamesPopupManager* popup = nullptr;
};

TEST_F(MainMenuTest, TheFirstPressFadesThePromptAndBringsUpTheMenuWithItsMusicGroup) {
    EXPECT_FALSE(input.CursorLocked()) << "the menu frees the pointer a level locked";
    Seconds(3.0);
    EXPECT_FALSE(Shown("Pages/Main")) << "nothing happens without a press";
    auto* music = engine.ActiveScene()->Find("Music")->GetComponent<SoundSource>();
    EXPECT_EQ(music->outputAudioMixerGroup.Name(), "Master");

    Press();
    Press();  // the same fade and the same hand-over: later presses are ignored
    auto* prompt = engine.ActiveScene()->Find("Prompt")->GetComponent<ui::UiGroup>();
    // With the four frames of the two presses this is about 0.77 s after the first one, in the
    // middle of the fade.
    Seconds(0.7);
    EXPECT_GT(prompt->alpha, 0.0f);
    EXPECT_LT(prompt->alpha, 1.0f);
    // Brings the time since the first press to 1.45 s: the two presses took 4/60 s and 0.7 s has
    // run, so 0.05 s is left before the hand-over at 1.5 s. The next 0.1 s step crosses it.
    Seconds(1.5 - 0.7 - 4.0 / 60.0 - 0.05);
    EXPECT_FALSE(Shown("Pages/Main"));
    Seconds(0.1);
    EXPECT_TRUE(Shown("Pages/Main"));
    EXPECT_FALSE(Shown("Prompt"));
    EXPECT_EQ(music->outputAudioMixerGroup.Name(), "Music");
    EXPECT_EQ(Count(R"("obj":"Pages/Main","on":true)"), 1);
    Press();
    Seconds(2.0);
    EXPECT_EQ(Count(R"("obj":"Pages/Main","on":true)"), 1) << "the title does not re-arm in this visit";
}

TEST_F(MainMenuTest, PagesShowAndHideByIndexAndAnIndexWithNoPageIsLogged) {
    menu->ShowOptionMenu(1);
    menu->ShowGameOption(1);  // already shown: nothing changes
    EXPECT_TRUE(Shown("Pages/Options"));
    // The piece leaves out the "on" value, so it matches showing and hiding alike. One line means
    // that the second show call, through another method, changed nothing.
    EXPECT_EQ(Count(R"("obj":"Pages/Options")"), 1);
    menu->HideMenu(2);  // already hidden
    EXPECT_EQ(Count(R"("obj":"Pages/Exit")"), 0);
    menu->ShowMenuExitGame(2);
    EXPECT_TRUE(Shown("Pages/Options")) << "showing a page hides no other";
    menu->HideMenu(1);
    EXPECT_FALSE(Shown("Pages/Options"));
    EXPECT_TRUE(Shown("Pages/Exit"));

    // The three pages have the indices 0 to 2, so 3 is the first one past the end and -1 lies just
    // below the start.
    for (int outside : {3, -1}) menu->ShowMenu(outside);
    menu->HideMenu(7);
    EXPECT_TRUE(Logged("main menu: no page 3 to show (it has 3)"));
    EXPECT_TRUE(Logged("main menu: no page -1 to show"));
    EXPECT_TRUE(Logged("main menu: no page 7 to hide"));
}

TEST_F(MainMenuTest, PlayCoversTheMenuAndReachesTheLoadingScreenForTheBedroomAfterItsWait) {
    menu->PlayGame();
    EXPECT_TRUE(Shown("Black")) << "at once";
    Seconds(0.5);
    menu->PlayGame();  // a second press: a second wait with the same outcome
    // 0.5 + 0.95 = 1.45 s after the first press, just short of the 1.5 s wait. The next 0.1 s
    // passes it, while the second press's wait would run until 2.0 s.
    Seconds(0.95);
    EXPECT_EQ(engine.ActiveScene()->Name(), "mainmenu");
    Seconds(0.1);
    EXPECT_EQ(engine.ActiveSceneIndex(), LoadingManager::kLoadingScene);
    EXPECT_EQ(LoadingManager::loadSceneIndex, MainMenuManager::kBedroomScene);
    // Taken at 1.55 s, after the first change of scene. The second that follows runs past 2.0 s,
    // where a surviving second wait would add another scene event.
    const int changes = Count(R"("ev":"scene")");
    Seconds(1.0);
    EXPECT_EQ(Count(R"("ev":"scene")"), changes) << "the second wait ended with the menu";
}

TEST_F(MainMenuTest, QuitCoversTheMenuAndEndsTheGameAfterItsWait) {
    menu->QuitGame();
    EXPECT_TRUE(Shown("Black"));
    Seconds(1.45);
    EXPECT_FALSE(app.QuitRequested());
    Seconds(0.1);
    EXPECT_TRUE(app.QuitRequested());
}

TEST_F(MainMenuTest, MoreGamesOpensTheStudiosPage) {
    menu->MoreGames();
    // The closing quote is part of the piece, so the traced address must end where the constant
    // ends; a longer one would not match.
    EXPECT_EQ(Count(R"("ev":"url","url":")" + std::string(kDeveloperPageUrl) + "\""), 1) << trace.str();
}

TEST_F(MainMenuTest, APopupComesSevenSecondsAfterTheMainPageEvenOverAnotherPage) {
    Seconds(8.0);
    EXPECT_EQ(PopupsShown(), 0) << "the title screen is not the main page";
    ToMainPage();
    EXPECT_TRUE(Shown("Pages/Social")) << "with the main page";
    // Hiding the main page takes the social links with it, but the countdown that began when the
    // page appeared runs on.
    menu->HideMenu(0);
    menu->ShowOptionMenu(1);
    Frame();
    EXPECT_FALSE(Shown("Pages/Social"));
    // ToMainPage() ends about 0.03 s after the page appears. With the single frame and these 6.9 s
    // that makes about 6.95 s, still under seven; the next 0.1 s crosses it.
    Seconds(6.9);
    EXPECT_EQ(PopupsShown(), 0);
    Seconds(0.1);
    EXPECT_EQ(PopupsShown(), 1) << "over the options page";
    Seconds(10.0);
    EXPECT_EQ(PopupsShown(), 1) << "one per showing of the main page";
}

TEST_F(MainMenuTest, HidingAndShowingTheMainPageWithinSevenSecondsGivesTwoPopups) {
    ToMainPage();
    Seconds(3.0);
    menu->HideMenu(0);
    // Gives the hidden page a frame of its own before it is shown again, so that the return counts
    // as a second showing.
    Frame();
    menu->ShowMenu(0);
    // About 7.05 s after the first showing but only 4 s after the second, so just the first popup
    // is due. The second comes at about 10.05 s, within the 3.1 s run below.
    Seconds(4.0);
    ASSERT_EQ(PopupsShown(), 1);
    // Closed, so that the second draw shows whichever it picks.
    popup->HideUI(engine.ActiveScene()->Find(Shown("Hollowmere") ? "Hollowmere" : "Quarrelwick"));
    EXPECT_FALSE(Shown("Hollowmere") || Shown("Quarrelwick"));
    Seconds(3.1);
    EXPECT_EQ(PopupsShown(), 2);
}

TEST_F(MainMenuTest, OnlyHttpsAndStoreAddressesOpen) {
    struct Case {
        std::string link;
        bool opens;
    };
    const Case cases[] = {
        {"https://nightcall-studio.example/community", true},
        {std::string(kStoreScheme) + "details?id=com.nightcallstudio.hollowmere", true},
        {"http://nightcall-studio.example/games", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://example.com/; rm -rf ~", false},
        {"$(xdg-open evil)", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // The trace keeps the events of the earlier cases, so each case compares the count before
        // and after its own call.
        const int urls = Count(R"("ev":"url")");
        popup->PlayGame(c.link);
        EXPECT_EQ(Count(R"("ev":"url")") - urls, c.opens ? 1 : 0) << c.link;
    }
    EXPECT_TRUE(Logged("app: refused to open")) << "each refusal says why";
}

}  // namespace
}  // namespace nc::test
