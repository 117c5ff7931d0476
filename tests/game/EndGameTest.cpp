// The end scene goes back to the main menu through the loading screen once its closing cutscene
// has had its length, counted from the scene's first frame.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/flow/EndGameManager.h"
#include "game/flow/LoadingManager.h"

#include "GameFixtures.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

namespace nc::test {
namespace {

namespace fs = std::filesystem;

fs::path Catalogue() {
    const fs::path root = fs::path(NC_TEST_TMP) / ("end-game-" + std::to_string(::getpid()));
    fs::create_directories(root / "scenes");
    std::ofstream(root / "scenes" / "catalogue.json")
        << R"({"scenes": [{"index": 1, "name": "menu", "file": "scenes/empty.json"},
                         {"index": 5, "name": "loading", "file": "scenes/empty.json"}]})";
    std::ofstream(root / "scenes" / "empty.json") << R"({"name": "empty", "objects": []})";
    return root;
}

TEST(EndGameTest, TheMenuComesAfterTheClosingCutscenesLength) {
    Engine engine(Catalogue());
    std::string error;
    ASSERT_TRUE(engine.LoadCatalogue(error)) << error;
    engine.SetDeterministicLoads(true);
    Log::SetStderrEnabled(false);
    // The real closing cutscene (12 s); nothing here plays it, and the wait does not care.
    ASSERT_TRUE(SetSceneFromText(engine, R"({"name": "end", "objects": [
      {"name": "Ads", "components": [{"type": "MediationSdk"}]},
      {"name": "EndGame", "components": [{"type": "EndGameManager", "endCustcene": "cutscenes/end.json",
                                          "mediationSdk": "#Ads:MediationSdk"}]}]})",
                                 error))
        << error;
    LoadingManager::loadSceneIndex = 0;
    RunSeconds(engine, 11.95);
    EXPECT_EQ(engine.ActiveScene()->Name(), "end");
    RunSeconds(engine, 0.1);
    EXPECT_EQ(engine.ActiveSceneIndex(), LoadingManager::kLoadingScene);
    EXPECT_EQ(LoadingManager::loadSceneIndex, LoadingManager::kMainMenuScene);
    Log::SetStderrEnabled(true);
}

}  // namespace
}  // namespace nc::test
