// The whole bedroom through the built game: a scripted player closes the first-time hint, answers
// the phone, waits out the scare, opens the door and reaches the maze through the loading screen,
// with every event of the level at its time in the trace.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <functional>

namespace nc::e2e {
namespace {

// Scary sound 10 s and hang-up tone 3 s, as the sound library's manifest gives them.
constexpr double kScary = 10.0;
constexpr double kHangUp = 3.0;
// The slack of 0.05 s is absolute. It does not add up over the level, since later times are
// measured from moments read out of the same trace (c, t, e and d) and not from the start.
constexpr double kTolerance = 3.0 / 60.0;

// A query that finds nothing gives -1 instead of stopping the test, so a missing event shows up as
// a failed time comparison and the remaining checks still run.
struct BedroomTrace {
    std::vector<nlohmann::json> trace;
    // The time of the first line that matches, or -1.
    double First(const std::function<bool(const nlohmann::json&)>& match, double after = -1.0) const {
        // The comparison is strict: a line at exactly the given time is skipped, while the default
        // of -1 lets lines at time 0 through.
        for (const auto& e : trace)
            if (e["t"].get<double>() > after && match(e)) return e["t"].get<double>();
        return -1.0;
    }
    double Sound(const std::string& src, const std::string& clip, double after = -1.0) const {
        return First(
            [&](const nlohmann::json& e) {
                // The event kind is tested first because other kinds of line may lack these keys,
                // and reading a missing key from a const json is not allowed.
                return e["ev"] == "sound" && e["src"] == src && e["clip"] == clip;
            },
            after);
    }
    double Active(const std::string& obj, bool on, double after = -1.0) const {
        return First(
            [&](const nlohmann::json& e) { return e["ev"] == "active" && e["obj"] == obj && e["on"] == on; },
            after);
    }
    // Finds the first line where the value is true, so an initial false is passed over. The keys
    // asked for below must be among the --watch options of the run.
    double Watch(const std::string& key) const {
        return First([&](const nlohmann::json& e) {
            return e["ev"] == "watch" && e["key"] == key && e["value"] == true;
        });
    }
};

// A "when" line whose value already holds counts its t from its turn, so the presses count from the
// placements before them.
TEST(BedroomRunTest, AScriptedPlayerLivesThroughTheBedroomAndReachesTheMaze) {
    TempDir dir("bedroom");
    const std::string script =
        R"({"when": "StartBedRoomSceneManager.isStartSceneEnd", "t": 2.0, "click": "Hints/FirstTimeHint/Panel/Close"}
{"when": "SmartPhoneManager.canInteractWithPhone", "t": 0.5, "goto": "tag:phone"}
{"when": "SmartPhoneManager.canInteractWithPhone", "t": 0.2, "key": "e"}
{"when": "SmartPhoneManager.callEnd", "t": 12.5, "goto": "tag:door"}
{"when": "SmartPhoneManager.callEnd", "t": 0.2, "key": "e"}
{"scene": 5, "t": 0.5, "key": "space"}
{"scene": 3, "t": 1.0, "quit": true}
)";
    // With c near 14.0, the expected times are t = 21.7, e = 32.2, d = 44.9 and the loading screen
    // at 49.9, well inside the 90 seconds.
    const BedroomTrace run{
        PlayScript(dir,
                   {"--scene", "2", "--seconds", "90", "--seed", "3", "--ads", "nofill", "--watch",
                    "StartBedRoomSceneManager.isStartSceneEnd", "--watch", "SmartPhoneManager.callEnd",
                    "--watch", "BedRoomDoorManager.isDoorOpen"},
                   script)};

    const double thunder = run.First([](const nlohmann::json& l) {
        return l["ev"] == "sound" && l["src"] == "Thunder" && l["op"] == "play";
    });
    EXPECT_NEAR(thunder, 0.0, kTolerance) << "the first thunder comes with the level's first frame";
    const double c = run.Watch("StartBedRoomSceneManager.isStartSceneEnd");
    EXPECT_NEAR(c, 14.0, kTolerance) << "the opening cutscene's length";
    EXPECT_NEAR(run.Active("Hints/FirstTimeHint", true), c + 1.5, kTolerance);
    EXPECT_NEAR(run.Active("Hints/FirstTimeHint", false), c + 2.0, kTolerance) << "closed by the player";
    EXPECT_NEAR(run.Sound("Phone", "phone_ringtone"), c + 7.0, kTolerance);

    // The phone can be used from c + 7.0; the script adds 0.5 before the placement and 0.2 before
    // the key, giving 7.7.
    const double t = run.Sound("Phone", "phone_click");
    EXPECT_NEAR(t, c + 7.7, kTolerance) << "answered with E in front of the phone";
    EXPECT_NEAR(run.Active("CallUI/Call", true), t, kTolerance);
    EXPECT_NEAR(run.Sound("PlayerVoice", "voice_hello1"), t + 1.0, kTolerance);
    EXPECT_NEAR(run.Active("CallUI/Call/Subtitle0", true), t + 1.0, kTolerance);
    EXPECT_NEAR(run.Sound("Phone", "phone_scary"), t + 4.0, kTolerance);
    // The tone is expected halfway through the scary sound, at t + 4 + 5 = t + 9, and the call's
    // end halfway through the tone, at t + 10.5.
    EXPECT_NEAR(run.Sound("Phone", "hangup_tone"), t + 4.0 + kScary / 2, kTolerance);
    const double e = run.Watch("SmartPhoneManager.callEnd");
    EXPECT_NEAR(e, t + 4.0 + kScary / 2 + kHangUp / 2, kTolerance);
    EXPECT_NEAR(run.Sound("PlayerVoice", "voice_really"), e, kTolerance);
    EXPECT_NEAR(run.Active("ObjectiveBanner/ObjectiveDone", true), e, kTolerance);

    EXPECT_NEAR(run.Sound("", "light_switch"), e + 7.0, kTolerance);
    EXPECT_NEAR(run.Active("Lamp/Light", false), e + 7.0, kTolerance);
    EXPECT_NEAR(run.Sound("", "jumpscare_stinger"), e + 7.5, kTolerance);
    EXPECT_NEAR(run.Sound("PlayerVoice", "voice_scared"), e + 7.5, kTolerance);
    EXPECT_NEAR(run.Sound("Door", "door_knock"), e + 9.0, kTolerance);
    EXPECT_NEAR(run.Sound("PlayerVoice", "voice_ask_door"), e + 11.5, kTolerance);
    // The same clip plays twice. Searching after e + 7.1 steps past the first switch, due by e +
    // 7.05 at the latest, and finds the second.
    EXPECT_NEAR(run.Sound("", "light_switch", e + 7.1), e + 12.0, kTolerance);
    EXPECT_NEAR(run.Active("Lamp/Light", true), e + 12.0, kTolerance);

    // 12.5 before the placement at the door plus 0.2 before the key.
    const double d = run.Watch("BedRoomDoorManager.isDoorOpen");
    EXPECT_NEAR(d, e + 12.7, kTolerance) << "opened with E in front of the door";
    EXPECT_NEAR(run.Sound("Door", "door_open"), d, kTolerance);
    EXPECT_NEAR(run.Active("EndPanel/Panel", true), d, kTolerance);
    const double loading =
        run.First([](const nlohmann::json& l) { return l["ev"] == "scene" && l["index"] == 5; });
    EXPECT_NEAR(loading, d + 5.0, kTolerance) << "no ad to show: the loading screen on time";
    // Only the order is checked here, as the time spent on the loading screen is not fixed by this
    // test; a maze never reached gives -1 and fails.
    EXPECT_GT(run.First([](const nlohmann::json& l) { return l["ev"] == "scene" && l["index"] == 3; }),
              loading)
        << "the maze after the loading screen";
}

}  // namespace
}  // namespace nc::e2e
