// The boot scene: the intro video from the start of playback to 5 s, the warning panel from 5 s to
// 10 s, then the interstitial request and the move to the main menu through the loading screen, in
// one frame; a short, missing or damaged clip keeps that timing, and presses change nothing.
#include "engine/ads/AdService.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/setup/EngineBuilder.h"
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

constexpr int kFiveSeconds = 300;  // frames at 60 a second

// Menu and loading scenes left empty, the ads' house list, and the clips the boot may be given.
fs::path BootContent() {
    return ContentFolder("boot")
        .Scene(1, "menu")
        .Scene(5, "loading")
        .Copy("video/intro.webm")
        .Copy("video/clock.webm", NC_SOURCE_DIR "/tests/engine/data/clock.webm")  // 1 s
        .Copy("ads/house_ads.json")
        .Write("video/broken.webm", "not a video at all")
        .Root();
}

// One traced happening: "video play", "active WarningPanel on", "ad show", "scene 5".
struct Happening {
    std::string what;
    long frame = 0;
};

class BootTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetStderrEnabled(false);
        sink = Log::AddSink([this](Log::Level level, std::string_view m) {
            if (level == Log::Level::Error) errors.emplace_back(m);
        });
    }
    void TearDown() override {
        Log::RemoveSink(sink);
        Log::SetStderrEnabled(true);
    }

    void Boot(const std::string& clip, AdBehaviour behaviour = AdBehaviour::Fill) {
        modules.reset();  // the modules go before their engine, as in the game
        engine = std::make_unique<Engine>(BootContent());
        std::string error;
        ASSERT_TRUE(engine->LoadCatalogue(error)) << error;
        engine->SetDeterministicLoads(true);
        engine->Context().trace.OpenStream(&trace);
        engine->Context().Provide<Input>(&input);
        modules = EngineBuilder().Ads(behaviour).Build(*engine);
        Registry::ResetStatics();  // each boot is a fresh run of the game
        ASSERT_TRUE(SetSceneFromText(*engine,
                                     R"({"name": "boot", "objects": [
          {"name": "IntroVideo", "components": [{"type": "VideoPlayer", "clip": "video/intro.webm"}]},
          {"name": "Ads", "components": [{"type": "MediationSdk"}]},
          {"name": "WarningPanel", "active": false},
          {"name": "Boot", "components": [{"type": "StartGameSceneController", "vPlayer": "#IntroVideo:VideoPlayer",
                                           "vClip": ")" +
                                         clip + R"(", "warningPanel": "#WarningPanel",
                                           "ads": "#Ads:MediationSdk"}]}]})",
                                     error))
            << error;
    }

    // Every frame with a key, a mouse button and a touch going down, or none.
    void Run(double seconds, bool pressing = false) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) {
            InputFeed feed(input);
            feed.BeginFrame();
            const bool down = pressing && i % 2 == 0;
            feed.SetKey(Key::Space, down);
            feed.SetMouseButton(MouseButton::Left, down);
            if (down)
                feed.TouchDown(1, {0.5f, 0.5f});
            else if (pressing)
                feed.TouchUp(1, {0.5f, 0.5f});
            engine->Frame(1.0 / 60.0);
        }
    }

    std::vector<Happening> Happenings() const {
        std::vector<Happening> found;
        std::istringstream lines(trace.str());
        for (std::string line; std::getline(lines, line);) {
            const nlohmann::json e = nlohmann::json::parse(line);
            const std::string ev = e["ev"];
            std::string what;
            if (ev == "video") what = "video " + e["op"].get<std::string>();
            if (ev == "active") what = "active " + e["obj"].get<std::string>() + (e["on"] ? " on" : " off");
            if (ev == "ad" && e["op"] == "show") what = "ad show";
            if (ev == "scene" && e["index"] != -1)  // not the boot itself, which the test made
                what = "scene " + std::to_string(e["index"].get<int>());
            if (!what.empty()) found.push_back({what, e["f"].get<long>()});
        }
        return found;
    }
    std::vector<std::string> Order() const {
        std::vector<std::string> order;
        for (const Happening& h : Happenings()) order.push_back(h.what);
        return order;
    }
    long FrameOf(const std::string& what) const {
        for (const Happening& h : Happenings())
            if (h.what == what) return h.frame;
        ADD_FAILURE() << "never happened: " << what << "\n" << trace.str();
        return -1;
    }

    std::ostringstream trace;
    Time inputClock;
    Input input{inputClock};
    std::unique_ptr<Engine> engine;
    std::unique_ptr<EngineModules> modules;
    std::vector<std::string> errors;
    int sink = 0;
};

TEST_F(BootTest, VideoForFiveSecondsThenTheWarningForFiveThenTheAdAndTheLoadingScreenInOneFrame) {
    Boot("video/intro.webm");
    Run(10.5);
    EXPECT_EQ(Order(), (std::vector<std::string>{"video prepared", "video play", "video stop",
                                                 "active WarningPanel on", "ad show",
                                                 "active WarningPanel off", "scene 5"}))
        << "the 7 s intro is stopped before its end";
    const long play = FrameOf("video play");
    EXPECT_EQ(play, 1) << "playback starts in the first frame";
    EXPECT_EQ(FrameOf("video stop"), play + kFiveSeconds);
    EXPECT_EQ(FrameOf("active WarningPanel on"), play + kFiveSeconds);
    EXPECT_EQ(FrameOf("ad show"), play + 2 * kFiveSeconds);
    EXPECT_EQ(FrameOf("scene 5"), play + 2 * kFiveSeconds);
    EXPECT_EQ(LoadingManager::loadSceneIndex, LoadingManager::kMainMenuScene);
    EXPECT_TRUE(errors.empty());
}

TEST_F(BootTest, AShortClipEndsByItselfIsNotStartedAgainAndTheWarningStillComesFiveSecondsAfterItBegan) {
    Boot("video/clock.webm");
    Run(10.5);
    EXPECT_EQ(Order(), (std::vector<std::string>{"video prepared", "video play", "video end", "video stop",
                                                 "active WarningPanel on", "ad show",
                                                 "active WarningPanel off", "scene 5"}));
    const long play = FrameOf("video play");
    EXPECT_EQ(FrameOf("video end"), play + 60);
    EXPECT_EQ(FrameOf("active WarningPanel on"), play + kFiveSeconds);
    EXPECT_EQ(FrameOf("scene 5"), play + 2 * kFiveSeconds);
}

TEST_F(BootTest, PressesChangeNothing) {
    Boot("video/intro.webm");
    Run(10.5);
    const std::string quiet = trace.str();
    trace.str("");
    Boot("video/intro.webm");
    Run(10.0, true);  // up to the frame the ad shows: presses after it are the ad's
    Run(0.5);
    EXPECT_EQ(trace.str(), quiet);
}

TEST_F(BootTest, WithNoInterstitialLoadedTheSwitchComesJustTheSame) {
    Boot("video/intro.webm", AdBehaviour::NoFill);
    Run(10.5);
    EXPECT_EQ(FrameOf("scene 5"), FrameOf("video play") + 2 * kFiveSeconds);
    EXPECT_EQ(LoadingManager::loadSceneIndex, LoadingManager::kMainMenuScene);
    for (const Happening& h : Happenings()) EXPECT_NE(h.what, "ad show");
}

// A clip that can never be prepared counts as one of no length, begun in the first frame as a good
// one would have been: the warning and the move on keep their times.
TEST_F(BootTest, AClipThatCannotBePreparedStillLeadsThroughTheWarningToTheLoadingScreenOnTime) {
    const struct {
        const char* clip;
        const char* error;
    } cases[] = {
        {"video/missing.webm", "video player IntroVideo: clip 'video/missing.webm': no such file"},
        {"video/broken.webm", "video player IntroVideo: clip 'video/broken.webm': cannot open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        errors.clear();
        trace.str("");
        Boot(c.clip);
        Run(10.5);
        EXPECT_EQ(Order(), (std::vector<std::string>{"active WarningPanel on", "ad show",
                                                     "active WarningPanel off", "scene 5"}));
        EXPECT_EQ(FrameOf("active WarningPanel on"), 1 + kFiveSeconds);
        EXPECT_EQ(FrameOf("scene 5"), 1 + 2 * kFiveSeconds);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
    }
}

}  // namespace
}  // namespace nc::test
