// The real maze's door code, keypad and death screen as the level wires them: the drawn code
// opens the keypad with its banner and notebook mark, and a restart reloads the maze with a new
// draw, through the loading screen.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/QualitySettings.h"
#include "engine/ui/Image.h"
#include "engine/ui/Translations.h"
#include "engine/ui/WorldTextLabel.h"
#include "game/flow/DeadScreenManager.h"
#include "game/flow/LoadingManager.h"
#include "game/levels/backroom/keypadManager.h"
#include "game/player/PlayerRaycast.h"

#include "GameFixtures.h"

#include <gtest/gtest.h>

namespace nc::test {
namespace {

// Runs the real maze scene from the content folder, not a small stand-alone one, so the object
// paths used here must match the level. SetUp provides the services and translations, loads the
// maze and runs one frame; the tests then call the keypad and the death screen directly. Only and
// Find look in the active scene, so what they return belongs to that scene and must be fetched
// again after a reload.
class MazeDoorCodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetStderrEnabled(false);
        engine.Context().Provide<Prefs>(&prefs);
        engine.Context().Provide<QualitySettings>(&quality);
        // The services are in place before the maze loads, so that its components can find them
        // from their first moment.
        engine.Context().Provide<Input>(&input);
        engine.SetDeterministicLoads(true);
        std::string error;
        ASSERT_TRUE(strings.Load(NC_SOURCE_DIR "/content/translations", error)) << error;
        engine.Context().Provide<ui::Translations>(&strings);
        ASSERT_TRUE(engine.LoadCatalogue(error)) << error;
        ASSERT_TRUE(engine.LoadSceneNow(DeadScreenManager::kMazeScene, error)) << error;
        Frame();
    }
    void TearDown() override { Log::SetStderrEnabled(true); }
    void Frame(bool press = false) { FrameWithSpace(engine, input, press); }
    void Seconds(double s) {
        // Adding 0.5 rounds to the nearest frame, so 4.3 s is 258 frames even if the product falls
        // slightly short.
        for (int i = 0; i < static_cast<int>(s * 60.0 + 0.5); ++i) Frame();
    }
    template <class T>
    T& Only() {
        // The scene must hold at least one T, because a wrong count is recorded but does not stop
        // the call to front.
        const std::vector<T*> found = engine.ActiveScene()->ComponentsOf<T>();
        EXPECT_EQ(found.size(), 1u);
        return *found.front();
    }
    SceneObject& Find(const char* path) { return *engine.ActiveScene()->Find(path); }

    Engine engine{NC_SOURCE_DIR "/content"};
    Prefs prefs{std::filesystem::path()};  // in memory
    QualitySettings quality;
    ui::Translations strings;
    Time clock;
    Input input{clock};
};

TEST_F(MazeDoorCodeTest, TheDrawnCodeTypedOnTheKeypadOpensIt) {
    keypadManager& keypad = Only<keypadManager>();
    // The code is drawn by the level, so it is read from the keypad and typed one character at a
    // time, as the keys would send it.
    for (char digit : keypad.doorKeyCode) keypad.AddNumber(std::string(1, digit));
    EXPECT_EQ(keypad.numPad->text, keypad.doorKeyCode);
    keypad.Valide();
    EXPECT_TRUE(keypad.isOpen);
    EXPECT_FALSE(Find("Level/Keypad/Keys").ActiveSelf());
    EXPECT_TRUE(Find("Level/Keypad/Display/OpenText").ActiveSelf());
    EXPECT_EQ(Find("Level/Keypad/Display/OpenText").GetComponent<ui::WorldTextLabel>()->text, "OPEN");
    EXPECT_TRUE(Find("ObjectiveBanner/ObjectiveDone").ActiveSelf());
    EXPECT_TRUE(Find("Notebook/NotebookButton/Badge").ActiveSelf());
    EXPECT_TRUE(Find("Notebook/BookNote/Page/Mission2/Entry").ActiveSelf());
    PlayerRaycast& tracker = Only<PlayerRaycast>();
    EXPECT_TRUE(tracker.isFindTheKeyCodeObjectiveDone);
    EXPECT_EQ(Find("Notebook/BookNote/Page/Mission2/Line").GetComponent<ui::Image>()->color,
              tracker.missionDoneColor);
    // The banner was up right after the code was accepted and must have gone by itself by now.
    Seconds(4.3);
    EXPECT_FALSE(Find("ObjectiveBanner/ObjectiveDone").ActiveSelf());
}

TEST_F(MazeDoorCodeTest, RestartFromTheDeathScreenReloadsTheMazeWithANewCode) {
    // A copy, because the keypad that owns the text goes away with the old scene.
    const std::string first = Only<keypadManager>().doorKeyCode;
    DeadScreenManager& death = Only<DeadScreenManager>();
    death.ShowDeadScreen();
    EXPECT_TRUE(Find("DeadScreen/Screen").ActiveSelf());
    death.Restart();
    // 96 frames, enough for the restart's wait to end at the loading scene.
    Seconds(1.6);
    ASSERT_EQ(engine.ActiveSceneIndex(), LoadingManager::kLoadingScene);
    Frame(true);  // the loading screen's press
    // With deterministic loads, one more frame after the press is enough for the maze to be
    // active.
    Frame();
    ASSERT_EQ(engine.ActiveSceneIndex(), DeadScreenManager::kMazeScene);
    keypadManager& keypad = Only<keypadManager>();
    EXPECT_NE(keypad.doorKeyCode, first) << "a fresh draw";
    EXPECT_FALSE(keypad.isOpen);
    EXPECT_EQ(keypad.numPad->text, "____");
    EXPECT_FALSE(Find("DeadScreen/Screen").ActiveSelf());
    // The static pointer must refer to the tracker of the new scene, not to the one that went with
    // the old.
    EXPECT_EQ(PlayerRaycast::instance, &Only<PlayerRaycast>());
}

}  // namespace
}  // namespace nc::test
