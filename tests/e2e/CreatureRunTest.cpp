// The creature in the real maze, headless: a player standing in its way is noticed, chased and
// caught, the death screen comes up and its restart reloads the maze; one who gets far enough away
// escapes; an invisible player is let be.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nc::e2e {
namespace {

// In the open room at the maze's middle, 7.5 m from where the creature starts, facing it.
const char* kInItsWay = R"({"t": 0.1, "teleport": [46.25, 0, 38.75], "yaw": 270})";

struct Hunt {
    std::vector<nlohmann::json> trace;
    // -1 stands for "never happened", so the tests check for absence with "less than 0"; 0 would
    // be a valid time.
    double chased = -1.0, caught = -1.0, deathScreen = -1.0;
    std::vector<int> scenes;

    int Sounds(const std::string& src, const std::string& clip) const {
        int n = 0;
        // Counts every line for the clip whatever its "op", so a start and a stop of the same clip
        // count as two.
        for (const auto& e : trace) n += e["ev"] == "sound" && e["src"] == src && e["clip"] == clip ? 1 : 0;
        return n;
    }
};

// Plays the script and gathers the times in one pass over the trace. The clip watch is there for
// the breathing check in the escape test.
Hunt RunTheMaze(const TempDir& dir, const std::string& script, const std::string& seconds) {
    Hunt hunt;
    hunt.trace = PlayScript(dir,
                            {"--scene", "3", "--seconds", seconds, "--watch", "NpcAI.isChasing", "--watch",
                             "NpcAI.isKilling", "--watch", "SoundSource.clip"},
                            script);
    for (const auto& e : hunt.trace) {
        const double t = e["t"].get<double>();
        if (e["ev"] == "scene") hunt.scenes.push_back(e["index"].get<int>());
        // Only the first chase is kept, so later ones don't move the start. The catch and the
        // death screen have no such guard and keep their last matching line.
        if (e["ev"] == "watch" && e["key"] == "NpcAI.isChasing" && e["value"] == true && hunt.chased < 0)
            hunt.chased = t;
        if (e["ev"] == "watch" && e["key"] == "NpcAI.isKilling" && e["value"] == true) hunt.caught = t;
        if (e["ev"] == "active" && e["obj"] == "DeadScreen/Screen" && e["on"] == true) hunt.deathScreen = t;
    }
    return hunt;
}

TEST(CreatureRunTest, APlayerInItsWayIsChasedAndCaughtAndTheRestartReloadsTheMaze) {
    TempDir dir("creature-caught");
    // The restart is clicked 1.5 s after the catch, leaving about 0.8 s after the death screen is
    // due at 0.7 s. The script then passes the loading screen and quits in the reloaded maze.
    const Hunt hunt =
        RunTheMaze(dir,
                   std::string(kInItsWay) + "\n" +
                       R"({"when": "NpcAI.isKilling", "t": 1.5, "click": "DeadScreen/Screen/Restart"}
{"scene": 5, "t": 0.5, "key": "space"}
{"scene": 3, "t": 0.5, "quit": true}
)",
                   "30");
    // These two are fatal because the differences below mean nothing if either time is still -1.
    // The second also rejects a catch that never came.
    ASSERT_GE(hunt.chased, 0.0) << "never noticed";
    ASSERT_GT(hunt.caught, hunt.chased) << "never caught";
    EXPECT_LT(hunt.caught - hunt.chased, 5.0) << "a sprint of a few metres";
    // One frame at 60 a second is allowed either way, with a sliver more for rounding.
    EXPECT_NEAR(hunt.deathScreen - hunt.caught, 0.7, 1.0 / 60.0 + 1e-6);
    // The chase, the catch and the death screen each with their sounds.
    EXPECT_EQ(hunt.Sounds("Voice", "creature_cry"), 1);
    EXPECT_EQ(hunt.Sounds("Feedback", "stinger_seen"), 1);
    EXPECT_EQ(hunt.Sounds("ChaseMusic", "chase_music"), 3) << "played, then stopped at the catch";
    EXPECT_EQ(hunt.Sounds("Voice", "creature_kill_cry"), 1);
    EXPECT_EQ(hunt.Sounds("Feedback", "stinger_kill"), 1);
    EXPECT_EQ(hunt.Sounds("PlayerVoice", "voice_death"), 1);
    EXPECT_EQ(hunt.Sounds("Feedback", "death_sting"), 1);
    EXPECT_EQ(hunt.scenes, (std::vector<int>{3, 5, 3})) << "the restart goes through the loading screen";
}

TEST(CreatureRunTest, APlayerWhoGetsFarEnoughAwayEscapesWithItsStinger) {
    TempDir dir("creature-escape");
    // The teleport 0.3 s into the chase moves the player from (46.25, 38.75) to (3.75, 3.75),
    // about 55 m in a straight line. The script has no quit, so the 6 s limit ends the run.
    const Hunt hunt =
        RunTheMaze(dir,
                   std::string(kInItsWay) + "\n" +
                       R"({"when": "NpcAI.isChasing", "t": 0.3, "teleport": [3.75, 0, 3.75], "yaw": 90}
)",
                   "6");
    ASSERT_GE(hunt.chased, 0.0);
    EXPECT_LT(hunt.caught, 0.0);
    EXPECT_EQ(hunt.Sounds("Feedback", "stinger_seen"), 1);
    EXPECT_EQ(hunt.Sounds("Feedback", "stinger_escaped"), 1);
    EXPECT_EQ(hunt.Sounds("ChaseMusic", "chase_music"), 2) << "played, then stopped at the escape";
    // The breathing is set, whether or not it sounds yet (it starts with the player's control).
    std::vector<std::string> breathing;
    // The clip values are kept in trace order as JSON text; dump also copes with a value that is
    // not a string, where reading it as one would throw.
    for (const auto& e : hunt.trace)
        if (e["ev"] == "watch" && e["key"] == "SoundSource.clip" && e["obj"] == "Player/Breath")
            breathing.push_back(e["value"].dump());
    // The size must be checked first, as the next line indexes from the end and size() - 2 would
    // wrap round on a shorter list. The last two entries must be the scared breathing and then the
    // calm one.
    ASSERT_GE(breathing.size(), 3u);
    EXPECT_NE(breathing[breathing.size() - 2].find("breath_scared"), std::string::npos)
        << "scared in the chase";
    EXPECT_NE(breathing.back().find("breath_calm"), std::string::npos) << "the player breathes calmly again";
}

TEST(CreatureRunTest, AnInvisiblePlayerInItsWayIsLetBe) {
    TempDir dir("creature-invisible");
    // Both values are set at 0.0 and the teleport comes at 0.1, so the player is already invisible
    // when put in the creature's way.
    const Hunt hunt =
        RunTheMaze(dir,
                   R"({"t": 0.0, "set": "PlayerInvisibleManager.abilityTime", "value": 100000})"
                   "\n"
                   R"({"t": 0.0, "set": "PlayerInvisibleManager.isPlayerInvisible", "value": true})"
                   "\n" +
                       std::string(kInItsWay) + "\n",
                   "8");
    EXPECT_LT(hunt.chased, 0.0);
    EXPECT_LT(hunt.caught, 0.0);
    EXPECT_EQ(hunt.Sounds("Voice", "creature_cry"), 0);
    // Any one of the four step clips is enough. Without this check the test would also pass with a
    // creature that never moved, since the checks above only ask for things not to happen.
    EXPECT_GT(hunt.Sounds("Feet", "creature_step1") + hunt.Sounds("Feet", "creature_step2") +
                  hunt.Sounds("Feet", "creature_step3") + hunt.Sounds("Feet", "creature_step4"),
              0)
        << "it walks on";
}

}  // namespace
}  // namespace nc::e2e
