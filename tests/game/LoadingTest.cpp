// The loading scene: nothing loads before a press, one load however many presses, the target it was
// given, and a way back to the main menu when the target cannot be loaded.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/ProgressBar.h"
#include "game/flow/LoadingManager.h"

#include "ContentFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace nc::test {
namespace {

namespace fs = std::filesystem;

// A catalogue of small scenes: 1 the menu, 2 a level, 4 a broken file, 5 the loading scene.
fs::path SmallGame() {
    const char* menu = R"({"name": "menu", "objects": []})";
    return ContentFolder("small-game")
        .Scene(1, "menu", menu)
        .Scene(2, "level", R"({"name": "level", "objects": []})")
        .Scene(4, "broken", R"({"name": "broken", "objects": [)")
        .Scene(5, "loading", menu)
        .Root();
}

class LoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(engine.LoadCatalogue(error)) << error;
        engine.SetDeterministicLoads(true);
        engine.Context().Provide<Input>(&input);
        auto scene = std::make_unique<Scene>(engine.Context(), "loading", LoadingManager::kLoadingScene);
        prompt = scene->CreateObject("Prompt");
        bar = scene->CreateObject("Bar");
        bar->SetActive(false);
        loading = scene->CreateObject("Loading")->AddComponent<LoadingManager>();
        loading->loadingSlider = bar->AddComponent<ui::ProgressBar>();
        loading->loadSliderObj = bar;
        loading->pressToLoadText = prompt;
        engine.SetScene(std::move(scene));
        Log::SetStderrEnabled(false);
    }
    void TearDown() override { Log::SetStderrEnabled(true); }
    void Frame(bool pressed = false) {
        InputFeed feed(input);
        feed.BeginFrame();
        feed.SetKey(Key::Space, pressed);
        engine.Frame(1.0 / 60.0);
    }
    int Active() const { return engine.ActiveSceneIndex(); }

    Engine engine{SmallGame()};
    Time clock;
    Input input{clock};
    SceneObject* prompt = nullptr;
    SceneObject* bar = nullptr;
    LoadingManager* loading = nullptr;
};

TEST_F(LoadingTest, WaitsForAPressThenLoadsItsTargetOnce) {
    LoadingManager::loadSceneIndex = 2;
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(Active(), LoadingManager::kLoadingScene) << "nothing loads before a press";
    EXPECT_TRUE(prompt->ActiveSelf());
    EXPECT_FALSE(bar->ActiveSelf());
    engine.SetDeterministicLoads(false);  // the load may take a few frames, as in a window
    Frame(true);
    EXPECT_FALSE(prompt->ActiveSelf());
    EXPECT_TRUE(bar->ActiveSelf());
    EXPECT_TRUE(loading->isLoad);
    Frame(true);  // a second press while loading starts nothing more
    while (Active() != 2) Frame();
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(engine.Activations(), 2) << "one load, one new scene";
}

TEST_F(LoadingTest, ATargetThatCannotLoadLeadsBackToTheMainMenu) {
    for (int target : {4, 9}) {  // a broken file, no such scene
        SetUp();
        LoadingManager::loadSceneIndex = target;
        Frame(true);
        for (int i = 0; i < 5; ++i) Frame();
        EXPECT_EQ(Active(), LoadingManager::kMainMenuScene) << "target " << target;
        EXPECT_EQ(LoadingManager::loadSceneIndex, LoadingManager::kMainMenuScene);
    }
}

TEST_F(LoadingTest, CallersGoThroughTheLoadingScreenWithTheirTarget) {
    engine.SetScene(std::make_unique<Scene>(engine.Context(), "menu", 1));
    LoadingManager::LoadThroughLoadingScreen(engine, 2);
    Frame();
    EXPECT_EQ(LoadingManager::loadSceneIndex, 2);
    EXPECT_EQ(Active(), LoadingManager::kLoadingScene);
}

}  // namespace
}  // namespace nc::test
