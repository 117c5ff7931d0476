// The boot scene through the game binary: the intro, the warning panel and the move to the loading
// screen keep their times whatever is pressed, whether an interstitial is there to show and whether
// the intro video can be played at all.
#include "GameRun.h"

#include <gtest/gtest.h>

namespace nc::e2e {
namespace {

struct BootTimes {
    double play = -1.0, stop = -1.0, warning = -1.0, ad = -1.0, loading = -1.0;
    bool adBeforeSwitchInItsFrame = false;
};

BootTimes TimesOf(const std::vector<nlohmann::json>& trace) {
    BootTimes times;
    long adFrame = -1;
    for (const nlohmann::json& e : trace) {
        const double t = e["t"].get<double>();
        if (e["ev"] == "video" && e["op"] == "play") times.play = t;
        if (e["ev"] == "video" && e["op"] == "stop") times.stop = t;
        if (e["ev"] == "active" && e["obj"] == "Canvas/WarningPanel" && e["on"] == true) times.warning = t;
        if (e["ev"] == "ad" && e["op"] == "show") {
            times.ad = t;
            adFrame = e["f"].get<long>();
        }
        if (e["ev"] == "scene" && e["index"] == 5 && times.loading < 0.0) {
            times.loading = t;
            times.adBeforeSwitchInItsFrame = adFrame == e["f"].get<long>();
        }
    }
    return times;
}

RunResult Boot(const TempDir& dir, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--headless",  "--seconds", "10.5", "--prefs",
                                     dir / "prefs", "--trace",   "-"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunGame(args);
}

TEST(BootRunTest, VideoThenWarningThenTheAdAndTheLoadingScreenWhateverIsPressed) {
    TempDir dir("boot");
    const RunResult plain = Boot(dir);
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    const BootTimes times = TimesOf(TraceLines(plain.out));
    ASSERT_GE(times.play, 0.0) << plain.out;
    EXPECT_NEAR(times.stop - times.play, 5.0, 1e-6);
    EXPECT_NEAR(times.warning - times.play, 5.0, 1e-6);
    EXPECT_NEAR(times.ad - times.play, 10.0, 1e-6);
    EXPECT_NEAR(times.loading - times.play, 10.0, 1e-6);
    EXPECT_TRUE(times.adBeforeSwitchInItsFrame) << plain.out;

    // Keys, buttons and touches all through the boot, up to the frame before the ad shows.
    const std::string presses = dir.Write("presses.jsonl", R"({"t": 0.1, "key": "space"}
{"t": 0.5, "key": "escape"}
{"t": 1.0, "mouse": "left"}
{"t": 2.0, "touch": [0.5, 0.5]}
{"t": 4.99, "key": "enter"}
{"t": 5.5, "key": "e", "hold": 1.0}
{"t": 7.0, "touch": [0.9, 0.1]}
{"t": 9.9, "mouse": "right"}
)");
    const RunResult pressed = Boot(dir, {"--input", presses});
    ASSERT_EQ(pressed.exitCode, 0) << pressed.err;
    EXPECT_EQ(pressed.out, plain.out);
}

TEST(BootRunTest, WithNoInterstitialToShowTheLoadingScreenComesOnTime) {
    TempDir dir("boot-nofill");
    const RunResult run = Boot(dir, {"--ads", "nofill"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const BootTimes times = TimesOf(TraceLines(run.out));
    EXPECT_LT(times.ad, 0.0) << "nothing to show";
    EXPECT_NEAR(times.loading - times.play, 10.0, 1e-6);
}

// A missing or damaged intro is said once, naming the file; the boot then runs as if a video of no
// length had played: the warning and the loading screen come when they would have.
TEST(BootRunTest, AnIntroThatCannotBePlayedStillLeadsThroughTheWarningToTheLoadingScreen) {
    TempDir dir("boot-broken");
    const BootTimes good = TimesOf(TraceLines(Boot(dir).out));
    const struct {
        const char* name;
        const char* contents;  // null: no file at all
        const char* error;
    } cases[] = {
        {"missing", nullptr, "video player IntroVideo: clip 'video/intro.webm': no such file"},
        {"damaged", "RIFF, or perhaps not", "video player IntroVideo: clip 'video/intro.webm': cannot open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path content = std::filesystem::path(dir / c.name);
        std::filesystem::copy(NC_SOURCE_DIR "/content", content, std::filesystem::copy_options::recursive);
        std::filesystem::remove(content / "video" / "intro.webm");
        if (c.contents) dir.Write(std::string(c.name) + "/video/intro.webm", c.contents);
        const RunResult run = Boot(dir, {"--content", content.string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto trace = TraceLines(run.out);
        std::vector<std::string> said;
        for (const nlohmann::json& e : Events(trace, "log")) {
            const std::string msg = e["msg"];
            if (msg.find("intro.webm") != std::string::npos) said.push_back(msg);
        }
        ASSERT_EQ(said.size(), 1u) << run.out;
        EXPECT_EQ(said[0].rfind(c.error, 0), 0u) << said[0];
        const BootTimes times = TimesOf(trace);
        EXPECT_LT(times.play, 0.0);
        EXPECT_NEAR(times.warning, good.warning, 1e-6);
        EXPECT_NEAR(times.loading, good.loading, 1e-6);
    }
}

}  // namespace
}  // namespace nc::e2e
