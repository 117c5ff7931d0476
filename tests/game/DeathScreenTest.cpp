// The death screen: shown and kept, picture swaps by button index, and the way out through the
// black panel and the loading screen.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "game/flow/DeadScreenManager.h"
#include "engine/input/Input.h"
#include "game/flow/LoadingManager.h"
#include "game/player/FirstPersonController.h"
#include "game/player/PlayerControl.h"

#include "ContentFolder.h"
#include "GameFixtures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace nc::test {
namespace {

namespace fs = std::filesystem;

// The maze as a death screen and nothing else, a menu, and a loading scene that does nothing.
fs::path DeathGame() {
    // Screen and Black are not marked inactive here, so when the first test finds them hidden, the
    // DeadScreenManager has hidden them. The order of imageBtn fixes the button indices: 0 is
    // Restart and 1 is MainMenu.
    return ContentFolder("death-game")
        .Scene(1, "menu")
        .Scene(3, "maze", R"({"name": "maze", "objects": [
      {"name": "Screen", "children": [
        {"name": "Restart", "components": [{"type": "Image"}]},
        {"name": "MainMenu", "components": [{"type": "Image"}]}]},
      {"name": "Black"},
      {"name": "Death", "components": [{"type": "DeadScreenManager", "deadScreen": "#Screen",
          "imageBtn": ["#Screen/Restart:Image", "#Screen/MainMenu:Image"], "blackPanelLast": "#Black"}]}]})")
        .Scene(5, "loading")
        .Root();
}

class DeathScreenTest : public ::testing::Test {
protected:
    // The order matters: scene 3 can be loaded by index only after the catalogue, and the trace
    // and the Input are in place before the level starts using them. A failed ASSERT here skips
    // the test body, but TearDown still runs and turns the log's stderr output back on.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(engine.LoadCatalogue(error)) << error;
        engine.SetDeterministicLoads(true);
        engine.Context().trace.OpenStream(&trace);
        engine.Context().Provide<Input>(&input);
        PlayerControl::ReleaseAll();
        Log::SetStderrEnabled(false);
        ASSERT_TRUE(engine.LoadSceneNow(3, error)) << error;
        Frame();
        // The first frame has run by now, so the manager has started. The maze holds exactly one
        // of them, which front() needs, and tests use the pointer only while the maze is the
        // active scene.
        death = engine.ActiveScene()->ComponentsOf<DeadScreenManager>().front();
    }
    void TearDown() override {
        // The holds are not part of the engine object, so one left by a test would otherwise still
        // freeze the player in the next.
        PlayerControl::ReleaseAll();
        Log::SetStderrEnabled(true);
    }
    void Frame() { engine.Frame(1.0 / 60.0); }
    void Seconds(double s) { RunSeconds(engine, s); }
    SceneObject* Find(const char* path) { return engine.ActiveScene()->Find(path); }
    // Reads the whole trace again at each call, so the result is a running total and a test has to
    // compare two readings.
    int SceneChanges() const {
        int changes = 0;
        std::istringstream lines(trace.str());
        for (std::string line; std::getline(lines, line);)
            if (line.find("\"ev\":\"scene\"") != std::string::npos) ++changes;
        return changes;
    }

    Engine engine{DeathGame()};
    Time clock;
    // Built from clock, so clock must stay declared above it: members are constructed in
    // declaration order.
    Input input{clock};
    std::ostringstream trace;
    DeadScreenManager* death = nullptr;
};

TEST_F(DeathScreenTest, HiddenAtTheStartAndShownForGoodByTheCatch) {
    EXPECT_FALSE(Find("Screen")->ActiveSelf());
    EXPECT_FALSE(Find("Black")->ActiveSelf());
    death->ShowDeadScreen();
    EXPECT_FALSE(input.CursorLocked()) << "its buttons get the pointer";
    // A copy of everything traced so far. Comparing it with the trace after 30 more calls and
    // frames catches any extra event, be it a sound, a log line or a scene change.
    const std::string once = trace.str();
    input.SetCursorLocked(true);  // whatever takes it meanwhile, a call again does not free it
    for (int tick = 0; tick < 30; ++tick) {
        death->ShowDeadScreen();
        Frame();
    }
    EXPECT_TRUE(Find("Screen")->ActiveSelf());
    EXPECT_FALSE(Find("Black")->ActiveSelf()) << "showing it leaves the way out alone";
    EXPECT_EQ(engine.ActiveSceneIndex(), 3);
    EXPECT_EQ(trace.str(), once) << "showing it again changes nothing: no second scare";
    EXPECT_TRUE(input.CursorLocked());
    EXPECT_FALSE(FirstPersonController::canMove);
}

TEST_F(DeathScreenTest, PictureSwapsChangeOnlyTheChosenButton) {
    auto* restart = Find("Screen/Restart")->GetComponent<ui::Image>();
    auto* menu = Find("Screen/MainMenu")->GetComponent<ui::Image>();
    const std::shared_ptr<Texture2D> hot = Texture2D::White();
    death->ActiveButtonIndex(1);
    death->ChangeSprite(hot);
    EXPECT_EQ(menu->sprite, hot);
    EXPECT_EQ(restart->sprite, nullptr);
    death->ChangeSprite(Texture2D::Black());  // the index stays between events
    // Sprites are compared by pointer, so this also needs Black() to hand out the same texture at
    // each call.
    EXPECT_EQ(menu->sprite, Texture2D::Black());

    // With two buttons the valid indices are 0 and 1, so these are the nearest values outside on
    // either side.
    for (int outside : {2, -1}) {
        death->ActiveButtonIndex(outside);
        death->ChangeSprite(hot);  // said in the log, and nothing changes
    }
    EXPECT_EQ(restart->sprite, nullptr);
    EXPECT_EQ(menu->sprite, Texture2D::Black());
    EXPECT_NE(trace.str().find("no button image 2 to change"), std::string::npos);
}

TEST_F(DeathScreenTest, RestartCoversTheScreenAndReloadsTheMazeThroughTheLoadingScreenOnce) {
    death->Restart();
    EXPECT_TRUE(Find("Black")->ActiveSelf()) << "at once";
    Seconds(0.5);
    death->Restart();  // a second press starts a second wait
    // Brings the time since the first press to 1.45 s, still in the maze. The next 0.1 s makes it
    // 1.55 s, so the wait ends between the two and the second press at 0.5 s has not restarted it.
    Seconds(0.95);
    EXPECT_EQ(engine.ActiveSceneIndex(), 3);
    Seconds(0.1);
    EXPECT_EQ(engine.ActiveSceneIndex(), LoadingManager::kLoadingScene);
    EXPECT_EQ(LoadingManager::loadSceneIndex, DeadScreenManager::kMazeScene);
    const int changes = SceneChanges();
    // The second press's wait would end about 2 s after the first press. This runs to 2.55 s, so a
    // second load would have shown up as another scene line.
    Seconds(1.0);
    EXPECT_EQ(SceneChanges(), changes) << "the second wait ended with its level";
}

TEST_F(DeathScreenTest, TheMainMenuButtonLeavesTheSameWay) {
    death->MainMenu();
    EXPECT_TRUE(Find("Black")->ActiveSelf());
    // Just past the same wait that the Restart test brackets between 1.45 and 1.55 s.
    Seconds(1.55);
    EXPECT_EQ(engine.ActiveSceneIndex(), LoadingManager::kLoadingScene);
    EXPECT_EQ(LoadingManager::loadSceneIndex, LoadingManager::kMainMenuScene);
}

}  // namespace
}  // namespace nc::test
