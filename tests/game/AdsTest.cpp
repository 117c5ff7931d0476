// The interstitial and rewarded ad components on the local ad service, in each of its behaviours.
#include "engine/ads/AdService.h"
#include "engine/app/AppServices.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/setup/EngineBuilder.h"
#include "game/ads/MediationSdk.h"
#include "game/ads/RewardAd.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace nc::test {
namespace {

namespace fs = std::filesystem;

// Drives the interstitial and rewarded components through a real engine stepped at 60 frames a
// second, and judges them by the log, the trace and the service's own state. Start builds the
// engine with one ad behaviour and puts both components into a scene, so it has to run before
// frames are stepped or the component pointers are used. Log lines collect through a sink that
// lives from SetUp to TearDown, while ad operations are read back from the trace stream. NewScene
// points both component pointers at the new scene's components.
class AdsTest : public ::testing::Test {
protected:
    // May be called again within one test. The engine and its modules are replaced, but the log
    // and the trace keep what they already hold, so a test that compares the whole log clears it
    // first.
    void Start(AdBehaviour behaviour, const fs::path& content = NC_SOURCE_DIR "/content") {
        modules.reset();  // the modules go before their engine, as in the game
        engine = std::make_unique<Engine>(content);
        engine->Context().trace.OpenStream(&trace);
        modules = EngineBuilder().App().Ads(behaviour).Build(*engine);
        // The click test finds the address in the trace, so no page has to open while the tests
        // run.
        modules->App().SetUrlOpeningEnabled(false);
        ads = &modules->Ads();
        engine->Context().Provide<Input>(&input);
        NewScene();
    }
    void NewScene() {
        auto scene = std::make_unique<Scene>(engine->Context(), "level", 3);
        SceneObject* o = scene->CreateObject("Ads");
        interstitial = o->AddComponent<MediationSdk>();
        rewarded = o->AddComponent<RewardAd>();
        // The engine takes the scene over here, and with it the components. The raw pointers taken
        // above last only as long as this scene does.
        engine->SetScene(std::move(scene));
    }
    void SetUp() override {
        Log::SetStderrEnabled(false);
        sink = Log::AddSink([this](Log::Level, std::string_view m) { log.emplace_back(m); });
    }
    void TearDown() override {
        // The sink's lambda holds this test object, so it must be gone before the object is.
        Log::RemoveSink(sink);
        Log::SetStderrEnabled(true);
    }
    void Run(double seconds) {
        // The half rounds to the nearest frame: 0.1 s gives 6.5, cut to 6 frames. Without it a
        // product landing just under a whole number would lose a frame.
        for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) engine->Frame(1.0 / 60.0);
    }
    // Presses a key for one frame, as a device would.
    void Press(Key key) {
        InputFeed feed(input);
        feed.BeginFrame();
        feed.SetKey(key, true);
        engine->Frame(1.0 / 60.0);
        // The release is fed as a frame of its own, so one press costs two engine frames.
        feed.BeginFrame();
        feed.SetKey(key, false);
        engine->Frame(1.0 / 60.0);
    }
    long Count(const std::string& line) const { return std::count(log.begin(), log.end(), line); }
    // Matches the start of a line, since a search from position 0 cannot succeed further in. It
    // serves lines with a long tail, such as the impression's JSON, where Count needs the whole
    // line to be equal.
    bool Logged(const std::string& prefix) const {
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
    // Turns the trace, one JSON object to a line, into entries such as "Rewarded_Android load", in
    // order. Ad events that name no unit are left out. Reading does not empty the stream, so the
    // list reaches back to the start of the test.
    std::vector<std::string> AdOps() const {
        std::vector<std::string> ops;
        std::istringstream lines(trace.str());
        for (std::string line; std::getline(lines, line);) {
            const nlohmann::json event = nlohmann::json::parse(line);
            if (event["ev"] == "ad" && event.contains("unit"))
                ops.push_back(event["unit"].get<std::string>() + " " + event["op"].get<std::string>());
        }
        return ops;
    }
    // Seconds after a start at which both ads have loaded.
    static constexpr double kLoaded = AdService::kInitSeconds + AdService::kLoadSeconds + 0.1;

    // Declared ahead of the engine that writes to it, so it is destroyed after the engine.
    std::ostringstream trace;
    std::unique_ptr<Engine> engine;
    // Declared after the engine and so destroyed before it, the same order that Start keeps by
    // hand.
    std::unique_ptr<EngineModules> modules;
    AdService* ads = nullptr;
    // Input needs a clock when it is constructed, and no engine exists until Start, so it gets one
    // of its own.
    Time inputClock;
    Input input{inputClock};
    MediationSdk* interstitial = nullptr;
    RewardAd* rewarded = nullptr;
    std::vector<std::string> log;
    int sink = 0;
};

TEST_F(AdsTest, InterstitialLoadsShowsOnlyWhenLoadedAndLoadsTheNextOnceClosed) {
    Start(AdBehaviour::Fill);
    // This early request must be dropped, not kept for later: the single "Ad shown!" and the
    // single show operation below both belong to the second request.
    interstitial->ShowAd();  // right after the scene starts: nothing is loaded yet
    Run(kLoaded);
    EXPECT_FALSE(ads->Showing());
    EXPECT_EQ(Count("Ad loaded"), 2) << "both units load";
    interstitial->ShowAd();
    Run(0.1);
    ASSERT_TRUE(ads->Showing());
    EXPECT_EQ(Count("Ad shown!"), 1);
    EXPECT_TRUE(
        Logged("Impression event from ad unit id Interstitial_Android {\n  \"adFormat\": \"interstitial\""));

    Press(Key::Escape);  // the close button is not there before the countdown has run out
    EXPECT_TRUE(ads->Showing());
    Run(AdService::kInterstitialCountdown);
    Press(Key::Escape);
    EXPECT_FALSE(ads->Showing());
    EXPECT_EQ(Count("Ad has closed"), 1);
    // No further request is made here. The load that follows the close in the list comes from the
    // close itself, and the rewarded unit, never shown, has no second load.
    Run(AdService::kLoadSeconds + 0.1);
    EXPECT_EQ(AdOps(),
              (std::vector<std::string>{"Interstitial_Android load", "Rewarded_Android load",
                                        "Interstitial_Android loaded", "Rewarded_Android loaded",
                                        "Interstitial_Android show", "Interstitial_Android closed",
                                        "Interstitial_Android load", "Interstitial_Android loaded"}));
}

TEST_F(AdsTest, FailuresAreLoggedAndNothingWaitsForThem) {
    struct Case {
        AdBehaviour behaviour;
        std::vector<std::string> expected;  // the log lines in order, after the first of them
    };
    const Case cases[] = {
        {AdBehaviour::Offline,
         {"Initialization Failed: the ad network cannot be reached (no network connection)",
          "Initialization Failed: the ad network cannot be reached (no network connection)"}},
        {AdBehaviour::NoFill,
         {"Failed to load ad", "no fill: no ad is available for Interstitial_Android", "Failed to load ad",
          "no fill: no ad is available for Rewarded_Android"}},
    };
    for (const Case& c : cases) {
        log.clear();
        Start(c.behaviour);
        Run(kLoaded + 5.0);
        interstitial->ShowAd();
        rewarded->ShowAd();
        Run(0.5);
        // The whole log is compared, so this also proves that the two ShowAd calls after the
        // failure add no line.
        EXPECT_EQ(log, c.expected);
        EXPECT_FALSE(ads->Showing());
    }
}

TEST_F(AdsTest, SlowNetworkLoadsLate) {
    Start(AdBehaviour::Slow);
    Run(kLoaded * 2.0);
    EXPECT_EQ(Count("Ad loaded"), 0);
    // This run alone spans the slowed initialisation and load, so with the time already passed
    // both ads are due well before it ends.
    Run((AdService::kInitSeconds + AdService::kLoadSeconds) * AdService::kSlowFactor);
    EXPECT_EQ(Count("Ad loaded"), 2);
}

TEST_F(AdsTest, RewardedGateOpensOnlyOnceAnAdHasClosedAndShutsWhileTheNextShows) {
    Start(AdBehaviour::Fill);
    Run(kLoaded);
    EXPECT_FALSE(rewarded->isRewardAdClose) << "false at scene start";
    rewarded->ShowAd();
    Run(0.1);
    EXPECT_FALSE(rewarded->isRewardAdClose);
    Run(AdService::kRewardedCountdown);
    // The reward is logged once the countdown has run out, while the ad is still up; the key press
    // after it is what closes the ad.
    EXPECT_EQ(Count("Received reward: type:reward; amount:1"), 1);
    Press(Key::Enter);
    EXPECT_TRUE(rewarded->isRewardAdClose);
    EXPECT_EQ(Count("Ad has closed"), 1);
    Run(1.0);
    EXPECT_TRUE(rewarded->isRewardAdClose) << "stays open for further grants";
    rewarded->ShowAd();
    EXPECT_FALSE(rewarded->isRewardAdClose) << "shut from the request, before the ad's first frame";
    Run(0.1);
    EXPECT_FALSE(rewarded->isRewardAdClose) << "shut again while the next one shows";
    Run(AdService::kRewardedCountdown);
    Press(Key::Enter);
    ASSERT_TRUE(rewarded->isRewardAdClose);

    // A request the service cannot show leaves the gate as it was.
    Run(AdService::kLoadSeconds + 0.1);
    // Both units are loaded by now, so the rewarded request is refused because the interstitial
    // has taken the screen and not for want of an ad.
    interstitial->ShowAd();
    rewarded->ShowAd();
    Run(0.1);
    EXPECT_TRUE(Logged("another ad is on screen"));
    EXPECT_TRUE(rewarded->isRewardAdClose);
}

TEST_F(AdsTest, AnAdOutlivesTheSceneThatShowedItAndTheInstanceIsCleared) {
    Start(AdBehaviour::Fill);
    Run(kLoaded);
    EXPECT_EQ(RewardAd::instance, rewarded);
    interstitial->ShowAd();
    // No frame runs between the request and this change, so the component that asked is gone
    // before the ad meets its first engine frame.
    NewScene();  // callers switch scenes right after asking for the ad
    EXPECT_EQ(RewardAd::instance, rewarded) << "the new scene's own";
    Run(AdService::kInterstitialCountdown + 0.1);
    ASSERT_TRUE(ads->Showing());
    // Its component has gone with its scene, and the ad still says what happens to it.
    EXPECT_EQ(Count("Ad shown!"), 1);
    EXPECT_TRUE(Logged("Impression event from ad unit id Interstitial_Android {"));
    Press(Key::Escape);
    EXPECT_FALSE(ads->Showing());
    EXPECT_EQ(Count("Ad has closed"), 1);
    Run(AdService::kLoadSeconds + 0.1);
    const std::vector<std::string> ops = AdOps();
    EXPECT_EQ(std::vector<std::string>(ops.end() - 3, ops.end()),
              (std::vector<std::string>{"Interstitial_Android closed", "Interstitial_Android load",
                                        "Interstitial_Android loaded"}))
        << "the next one is loaded at once";
    EXPECT_EQ(Count("Ad loaded"), 5) << "two in each scene, and the reload";
    EXPECT_FALSE(rewarded->isRewardAdClose) << "the new scene's rewarded ad heard nothing of it";
    engine->SetScene(std::make_unique<Scene>(engine->Context(), "empty", 1));
    EXPECT_EQ(RewardAd::instance, nullptr);
}

TEST_F(AdsTest, PressesGoToTheAdNotTheGameAndAClickOpensTheGamePage) {
    Start(AdBehaviour::Fill);
    Run(kLoaded);
    interstitial->ShowAd();
    Run(0.1);
    InputFeed feed(input);
    feed.BeginFrame();
    // The touch is never lifted: the click counts from the press alone.
    feed.TouchDown(1, {0.5f, 0.5f});
    engine->Frame(1.0 / 60.0);
    EXPECT_TRUE(input.Touches().empty()) << "the game never sees the touch";
    EXPECT_EQ(Count("Ad has been clicked"), 1);
    EXPECT_NE(trace.str().find("\"url\":\"market://details?id=com.nightcallstudio."), std::string::npos);
    EXPECT_TRUE(ads->Showing()) << "a click does not close it";
}

TEST_F(AdsTest, BadHouseAdsFileIsReportedWithItsPlaceAndNothingFills) {
    const fs::path root = fs::path(NC_TEST_TMP) / "bad-ads";
    fs::create_directories(root / "ads");
    std::ofstream(root / "ads" / "house_ads.json")
        << "{\"ads\": [\n  {\"id\": \"x\", \"title\": \"X\", \"tagline\": \"t\", \"picture\": \"p.png\",\n"
           "   \"link\": \"http://plain.example\"}]}";
    Start(AdBehaviour::Fill, root);
    // The place 3:12 is the opening quote of the link's value: on the third line, three spaces,
    // the six characters of the quoted key, a colon and a space fill columns 1 to 11.
    EXPECT_TRUE(Logged(
        "ad service: ads/house_ads.json:3:12: link: the link 'http://plain.example' is not an https or store "
        "address (expected https://... or a store address)"))
        << (log.empty() ? "" : log.front());
    Run(kLoaded);
    EXPECT_EQ(Count("Failed to load ad"), 2);
}

}  // namespace
}  // namespace nc::test
