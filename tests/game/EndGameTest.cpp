// The end scene goes back to the main menu through the loading screen once its closing cutscene
// has had its length, counted from the manager's first frame, with the interstitial asked for
// first in that same step.
#include "engine/ads/AdService.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "engine/setup/EngineBuilder.h"
#include "engine/timeline/CutsceneAsset.h"
#include "game/flow/EndGameManager.h"
#include "game/flow/LoadingManager.h"

#include "ContentFolder.h"
#include "GameFixtures.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace nc::test {
namespace {

namespace fs = std::filesystem;

// A catalogue with a menu and a loading scene, the game's house ads, and a closing cutscene of 30 s
// beside the game's own.
fs::path Content() {
    ContentFolder content("end-game");
    content.Scene(1, "menu").Scene(5, "loading");
    for (const char* file : {"cutscenes/end.json", "ads/house_ads.json", "textures/ad_hollowmere.png",
                             "textures/ad_quarrelwick.png"})
        content.Copy(file);
    return content.Write("cutscenes/long.json", R"({"duration": 30, "tracks": []})").Root();
}

// The end scene of the game on an engine of its own, its manager waiting on `cutscene` (the
// cutscene player is never told to play: the wait is the manager's own).
class EndRun {
public:
    EndRun(const std::string& cutscene, bool managerActive) {
        std::string error;
        EXPECT_TRUE(engine.LoadCatalogue(error)) << error;
        engine.SetDeterministicLoads(true);
        engine.Context().trace.OpenStream(&trace);
        const std::string text = R"({"name": "end", "objects": [
          {"name": "Ads", "components": [{"type": "MediationSdk"}]},
          {"name": "EndCutscene", "components": [{"type": "CutscenePlayer", "cutscene": ")" +
                                 cutscene + R"("}]},
          {"name": "EndGame", "active": )" +
                                 (managerActive ? "true" : "false") +
                                 R"(, "components": [{"type": "EndGameManager", "endCustcene": ")" +
                                 cutscene +
                                 R"(", "endCustceneDirector": "#EndCutscene:CutscenePlayer",
                                     "mediationSdk": "#Ads:MediationSdk"}]}]})";
        SceneData data;
        EXPECT_TRUE(ParseSceneText(content, "scenes/end.json", text, data, error)) << error;
        std::unique_ptr<Scene> scene = InstantiateScene(engine.Context(), data, error);
        EXPECT_TRUE(scene) << error;
        if (!scene) return;
        scene->EndLoad();
        engine.SetScene(std::move(scene));
        Registry::ResetStatics();  // each run is a fresh run of the game
    }

    // "ad show" and "scene" lines of the trace, each with its frame.
    std::vector<std::pair<std::string, int>> Leaving() const {
        std::vector<std::pair<std::string, int>> events;
        std::istringstream lines(trace.str());
        for (std::string line; std::getline(lines, line);) {
            const nlohmann::json e = nlohmann::json::parse(line);
            if (e["ev"] == "ad" && e["op"] == "show") events.emplace_back("ad show", e["f"].get<int>());
            if (e["ev"] == "scene") events.emplace_back("scene " + e["index"].dump(), e["f"].get<int>());
        }
        return events;
    }

    fs::path content = Content();
    Engine engine{content};
    std::unique_ptr<EngineModules> modules = EngineBuilder().Ads().Build(engine);
    std::ostringstream trace;
};

class EndGameTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetStderrEnabled(false); }
    void TearDown() override { Log::SetStderrEnabled(true); }
};

TEST_F(EndGameTest, TheMenuComesAfterTheClosingCutscenesLengthWithTheAdFirst) {
    std::string error;
    const auto closing =
        AssetCache::Load<CutsceneAsset>(NC_SOURCE_DIR "/content", "cutscenes/end.json", error);
    ASSERT_TRUE(closing) << error;
    struct Case {
        const char* cutscene;
        double seconds;
    };
    for (const Case& c : {Case{"cutscenes/end.json", closing->duration}, Case{"cutscenes/long.json", 30.0}}) {
        EndRun run(c.cutscene, true);
        Engine& engine = run.engine;
        RunSeconds(engine, c.seconds - 0.05);
        EXPECT_EQ(engine.ActiveScene()->Name(), "end") << c.cutscene;
        EXPECT_EQ(LoadingManager::loadSceneIndex, 0) << c.cutscene;
        RunSeconds(engine, 0.1);
        EXPECT_EQ(engine.ActiveSceneIndex(), LoadingManager::kLoadingScene) << c.cutscene;
        EXPECT_EQ(LoadingManager::loadSceneIndex, LoadingManager::kMainMenuScene) << c.cutscene;
        auto leaving = run.Leaving();
        leaving.erase(leaving.begin());  // the end scene itself
        ASSERT_EQ(leaving.size(), 2u) << c.cutscene << ": " << run.trace.str();
        EXPECT_EQ(leaving[0].first, "ad show") << c.cutscene;
        EXPECT_EQ(leaving[1].first, "scene 5") << c.cutscene;
        EXPECT_EQ(leaving[0].second, leaving[1].second) << c.cutscene << ": in the same step";
    }
}

TEST_F(EndGameTest, TheWaitCountsFromTheManagersFirstFrame) {
    EndRun run("cutscenes/long.json", false);
    Engine& engine = run.engine;
    RunSeconds(engine, 4.0);
    engine.ActiveScene()->Find("EndGame")->SetActive(true);
    RunSeconds(engine, 30.0 - 0.05);
    EXPECT_EQ(engine.ActiveScene()->Name(), "end") << "the 4 s before its first frame do not count";
    RunSeconds(engine, 0.1);
    EXPECT_EQ(engine.ActiveSceneIndex(), LoadingManager::kLoadingScene);
}

}  // namespace
}  // namespace nc::test
