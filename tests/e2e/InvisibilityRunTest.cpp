// The invisibility button in the real maze: a rewarded ad first, then the ability with its sounds,
// messages and reverb swap, and the player's footsteps on the maze's carpet.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace nc::e2e {
namespace {

// The first time at or after `from` of a trace line that `match` accepts, or -1.
template <class Match>
double FirstTime(const std::vector<nlohmann::json>& trace, double from, Match match) {
    for (const auto& e : trace)
        if (e["t"].get<double>() >= from - 1e-9 && match(e)) return e["t"].get<double>();
    return -1.0;
}

auto Sound(const std::string& src, const std::string& op, const std::string& clip) {
    return [=](const nlohmann::json& e) {
        return e["ev"] == "sound" && e["src"] == src && e["op"] == op && e.value("clip", "") == clip;
    };
}

auto Active(const std::string& obj, bool on) {
    return [=](const nlohmann::json& e) { return e["ev"] == "active" && e["obj"] == obj && e["on"] == on; };
}

TEST(InvisibilityRunTest, TheHideButtonShowsARewardedAdAndGrantsInvisibilityOnceItCloses) {
    TempDir dir("invisibility");
    // Past the opening (9 s) and its tutorial (three presses), a touch shows the on-screen controls;
    // the ad has loaded long before, its countdown runs 8 s.
    const std::string script = R"({"t": 11.0, "key": "space"}
{"t": 11.2, "key": "space"}
{"t": 11.4, "key": "space"}
{"t": 12.0, "touch": [0.6, 0.3]}
{"t": 13.0, "click": "Player/TouchControls/Invisibility"}
{"t": 21.5, "key": "escape"}
{"t": 22.0, "key": "w", "hold": 1.0}
{"t": 28.5, "key": "q"}
{"t": 37.0, "key": "escape"}
{"t": 38.0, "key": "q"}
{"t": 39.0, "quit": true}
)";
    const auto trace =
        PlayScript(dir, {"--scene", "3", "--watch", "PlayerInvisibleManager.isPlayerInvisible"}, script);
    auto invisible = [](bool value) {
        return [=](const nlohmann::json& e) {
            return e["ev"] == "watch" && e["key"] == "PlayerInvisibleManager.isPlayerInvisible" &&
                   e["value"] == value;
        };
    };
    const double shown =
        FirstTime(trace, 0.0, [](const nlohmann::json& e) { return e["ev"] == "ad" && e["op"] == "show"; });
    const double closed =
        FirstTime(trace, 0.0, [](const nlohmann::json& e) { return e["ev"] == "ad" && e["op"] == "closed"; });
    EXPECT_NEAR(shown, 13.0, 0.02) << "the same press starts the rewarded ad";
    ASSERT_GT(closed, 21.4);
    const double granted = FirstTime(trace, 0.0, invisible(true));
    EXPECT_NEAR(granted, closed, 0.02) << "granted once the ad has closed, not before";

    const double start =
        FirstTime(trace, granted, Sound("PlayerInvisibleManager", "oneshot", "invisible_on"));
    EXPECT_NEAR(start, granted + 1.0 / 60.0, 1e-3);
    EXPECT_NEAR(FirstTime(trace, granted, Sound("Clock", "play", "clock_tick")), start, 1e-6);
    EXPECT_NEAR(FirstTime(trace, granted, Active("ReverbInvisible", true)), start, 1e-6);
    EXPECT_NEAR(FirstTime(trace, granted, Active("InvisibilityMessages/InvisibleMessage", true)), start,
                1e-6);

    // abilityTime 300 at 60 frames a second: the fill empties in its 355th invisible frame.
    const double end = FirstTime(trace, granted, invisible(false));
    EXPECT_NEAR(end - start, 354.0 / 60.0, 1.5 / 60.0);
    EXPECT_NEAR(FirstTime(trace, start, Sound("PlayerInvisibleManager", "oneshot", "invisible_off")), end,
                1e-6);
    EXPECT_NEAR(FirstTime(trace, start, Sound("Clock", "stop", "clock_tick")), end, 1e-6);
    EXPECT_NEAR(FirstTime(trace, start, Active("ReverbDef", true)), end, 1e-6);
    EXPECT_NEAR(FirstTime(trace, end, Active("InvisibilityMessages/VisibleMessage", false)), end + 4.1, 0.02);

    const long carpetSteps = std::count_if(trace.begin(), trace.end(), [](const nlohmann::json& e) {
        return e["ev"] == "sound" && e["src"] == "Player" && e["op"] == "oneshot" &&
               e.value("clip", "").rfind("footstep_carpet", 0) == 0 && e["t"].get<double>() > 22.0;
    });
    EXPECT_GE(carpetSteps, 2) << "a second's walk on the carpet";

    // Q does what the button does: the second grant waits for the ad it asked for, though one has
    // closed in this level already.
    auto adOp = [](const char* op) {
        return [=](const nlohmann::json& e) { return e["ev"] == "ad" && e["op"] == op; };
    };
    EXPECT_NEAR(FirstTime(trace, end + 0.1, adOp("show")), 28.5, 0.02);
    const double closedAgain = FirstTime(trace, end + 0.1, adOp("closed"));
    EXPECT_NEAR(closedAgain, 37.0, 0.02);
    EXPECT_NEAR(FirstTime(trace, end + 0.1, invisible(true)), closedAgain, 0.02);
    EXPECT_LT(FirstTime(trace, closedAgain + 0.1, adOp("show")), 0.0)
        << "a press while invisible starts no ad";
}

}  // namespace
}  // namespace nc::e2e
