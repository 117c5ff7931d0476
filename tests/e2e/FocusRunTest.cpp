// Focus through the built game, headless, with the input script's focus lines: in both levels a
// loss pauses through the pause menu and mutes the whole output, focus back unmutes and leaves the
// menu open, a second loss while paused changes nothing; in the main menu only the music is muted.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace nc::e2e {
namespace {

struct FocusRun {
    std::vector<nlohmann::json> trace;

    std::vector<double> Times(const std::function<bool(const nlohmann::json&)>& match) const {
        std::vector<double> at;
        for (const auto& e : trace)
            if (match(e)) at.push_back(e["t"].get<double>());
        return at;
    }
    std::vector<double> Menu(bool shown) const {
        return Times([&](const nlohmann::json& e) {
            return e["ev"] == "active" && e["obj"] == "PauseMenu/Menu" && e["on"] == shown;
        });
    }
    std::vector<double> Mute(bool on) const {
        return Times([&](const nlohmann::json& e) {
            return e["ev"] == "mute" && e["why"] == "focus" && e["on"] == on;
        });
    }
    std::vector<double> Watched(const std::string& key, const nlohmann::json& value,
                                const std::string& obj) const {
        return Times([&](const nlohmann::json& e) {
            return e["ev"] == "watch" && e["key"] == key && e.value("obj", "") == obj && e["value"] == value;
        });
    }
};

FocusRun Play(const TempDir& dir, const std::string& scene, const std::string& script,
              const std::vector<std::string>& watches) {
    std::vector<std::string> options{"--scene", scene, "--seconds", "60"};
    for (const std::string& w : watches) {
        options.push_back("--watch");
        options.push_back(w);
    }
    return FocusRun{PlayScript(dir, options, script)};
}

// Focus lost at 1 s, back at 2 s, lost again at 3 s, back at 3.5 s, and the end at 4 s. Counted
// from the scene's start, or with `when` from the moment it names: a `when` that already holds
// counts from the line before, so those lines give the steps between.
std::string FocusScript(const std::string& when) {
    const std::vector<std::pair<double, std::string>> lines = {{1.0, R"("focus": false)"},
                                                               {2.0, R"("focus": true)"},
                                                               {3.0, R"("focus": false)"},
                                                               {3.5, R"("focus": true)"},
                                                               {4.0, R"("quit": true)"}};
    std::string script;
    double last = 0.0;
    for (const auto& [t, line] : lines) {
        script += "{" + when + R"("t": )" + std::to_string(when.empty() ? t : t - last) + ", " + line + "}\n";
        last = t;
    }
    return script;
}

TEST(FocusRunTest, ALossInEitherLevelPausesThroughTheMenuAndMutesUntilFocusComesBack) {
    // Each level with what its pause holds: the player's control in the bedroom; in the maze, whose
    // tutorial has control frozen already, the creature.
    struct Level {
        const char* name;
        const char* scene;
        const char* when;  // from where the script counts
        const char* held;  // watched: takes its paused value at the loss and keeps it
        const char* obj;
        bool pausedValue;
    };
    for (const Level& level :
         {Level{"bedroom", "2", R"("when": "StartBedRoomSceneManager.isStartSceneEnd", )",
                "FirstPersonController.canMove", "", false},
          Level{"maze", "3", "", "NpcAI.isPaused", "Creature", true}}) {
        SCOPED_TRACE(level.name);
        TempDir dir(std::string("focus-") + level.name);
        const FocusRun run = Play(dir, level.scene, FocusScript(level.when), {level.held});
        const std::vector<double> shown = run.Menu(true), muted = run.Mute(true), unmuted = run.Mute(false);
        ASSERT_EQ(shown.size(), 1u) << "the second loss comes while paused, and changes nothing";
        EXPECT_TRUE(run.Menu(false).empty()) << "focus back never resumes";
        ASSERT_EQ(muted.size(), 2u);
        ASSERT_EQ(unmuted.size(), 2u);
        EXPECT_DOUBLE_EQ(muted[0], shown[0]);
        EXPECT_NEAR(unmuted[0] - muted[0], 1.0, 1.0 / 30.0);
        EXPECT_NEAR(muted[1] - muted[0], 2.0, 1.0 / 30.0);
        EXPECT_NEAR(unmuted[1] - muted[0], 2.5, 1.0 / 30.0);
        const std::vector<double> paused = run.Watched(level.held, level.pausedValue, level.obj);
        ASSERT_FALSE(paused.empty());
        EXPECT_NEAR(paused.back(), shown[0], 1.0 / 60.0 + 1e-6) << "watches report at the frame's end";
        for (double t : run.Watched(level.held, !level.pausedValue, level.obj))
            EXPECT_LT(t, shown[0]) << "nothing resumes behind the open menu";
    }
}

TEST(FocusRunTest, TheMainMenuMutesOnlyItsMusicWhileAway) {
    TempDir dir("focus-menu");
    const FocusRun run = Play(dir, "1", FocusScript(""), {"SoundSource.mute"});
    EXPECT_TRUE(run.Mute(true).empty()) << "the rest of the sound plays on";
    const std::vector<double> muted = run.Watched("SoundSource.mute", true, "MenuMusic");
    const std::vector<double> back = run.Watched("SoundSource.mute", false, "MenuMusic");
    ASSERT_EQ(muted.size(), 2u);
    ASSERT_EQ(back.size(), 3u) << "its first value, then two returns";
    EXPECT_NEAR(muted[0], 1.0, 1.0 / 30.0);
    EXPECT_NEAR(back[1], 2.0, 1.0 / 30.0);
    EXPECT_NEAR(muted[1], 3.0, 1.0 / 30.0);
    EXPECT_NEAR(back[2], 3.5, 1.0 / 30.0);
}

}  // namespace
}  // namespace nc::e2e
