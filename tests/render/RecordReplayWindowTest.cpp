// The whole game played in a real window under Xvfb with real X input on the real clock, recorded
// with --record, then replayed headless with the same seed: the two traces are the same, line for
// line. The game is played in three parts, each a session of its own that CTest runs beside the
// others: the bedroom until the maze has loaded, the maze until the end scene has loaded, and the
// end scene to the main menu.
#include "../e2e/GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace nc::e2e {
namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What the driver steers by: the flags of each step, where the player, the view and the creature
// are, and the things the player uses. The replay watches the same, so its trace must match.
std::vector<std::string> Watches() {
    std::vector<std::string> keys = {"StartBedRoomSceneManager.isStartSceneEnd",
                                     "SmartPhoneManager.canInteractWithPhone",
                                     "SmartPhoneManager.callon",
                                     "SmartPhoneManager.callEnd",
                                     "BedRoomDoorManager.canInteractWithDoor",
                                     "BedRoomDoorManager.isDoorOpen",
                                     "TutoManager.canShowTuto",
                                     "TutoManager.isTutoEnd",
                                     "FirstPersonController.canMove",
                                     "keypadManager.doorKeyCode",
                                     "keypadManager.isOpen",
                                     "PlayerRaycast.isOpenTheExitDoor",
                                     "NpcAI.isKilling",
                                     "@Player.position",
                                     "@Player.rotation",
                                     "@Player/CameraRootParent/CameraRoot/CameraTarget.position",
                                     "@Player/CameraRootParent/CameraRoot/CameraTarget.rotation",
                                     "@Creature.position",
                                     "@Level/Keypad/Keys/KeyOK.position",
                                     "@Level/Keypad/Keys/KeyC.position",
                                     "WorldTextLabel.text",
                                     "@Level/ExitDoor/Hinge/Leaf.position",
                                     "@Nightstand/Phone.position",
                                     "@DoorWay/Hinge/Door.position"};
    for (char digit = '0'; digit <= '9'; ++digit)
        keys.push_back(std::string("@Level/Keypad/Keys/Key") + digit + ".position");
    std::vector<std::string> args;
    for (const std::string& key : keys) args.insert(args.end(), {"--watch", key});
    return args;
}

// One part of the game: where it starts, the scenes it goes through and what its player did.
struct Part {
    std::string name;  // the driver's part
    int scene = 0;
    std::vector<int> scenes;
    std::vector<std::string> recorded;  // lines of the recording: the X input reached the game
    std::vector<std::pair<nlohmann::json, std::string>> happenings;
};

class RecordReplayWindowTest : public ::testing::TestWithParam<Part> {};

TEST_P(RecordReplayWindowTest, APartOfTheGameInAWindowReplaysHeadlessToTheSameTrace) {
    const Part& part = GetParam();
    TempDir dir("record-window-" + part.name);
    const std::string recording = dir / "session.jsonl";
    std::vector<std::string> game = {
        "--scene", std::to_string(part.scene), "--size", "320x180", "--seed", "2", "--ads", "nofill"};
    const std::vector<std::string> watches = Watches();
    game.insert(game.end(), watches.begin(), watches.end());

    std::vector<std::string> play = game;
    play.insert(play.end(),
                {"--prefs", dir / "prefs-window", "--record", recording, "--trace", dir / "window.jsonl"});
    const RunResult played = RunGame(play, {"xvfb-run", "-a", "-s", "-screen 0 640x360x24",
                                            "/usr/bin/python3", NC_SOURCE_DIR "/tests/render/drive-game.py",
                                            part.name, NC_SOURCE_DIR "/content/scenes/backroom.json"});
    ASSERT_NE(played.exitCode, 127)
        << "xvfb-run, python3 or xdotool is missing: tools/install-deps installs them\n"
        << played.err;
    ASSERT_EQ(played.exitCode, 0) << played.err;

    const std::string recorded = ReadFile(recording);
    for (const std::string& line : part.recorded)
        EXPECT_NE(recorded.find(line), std::string::npos) << "the X input reached the game: " << line;

    std::vector<std::string> replay = game;
    replay.insert(replay.end(),
                  {"--headless", "--prefs", dir / "prefs-replay", "--input", recording, "--trace", "-"});
    const RunResult replayed = RunGame(replay);
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;

    // Before the first frame only the platform speaks (the GL driver, the audio device, vsync),
    // and a window has more of it to say than a headless run; from the scene on, everything counts.
    const auto framesOnward = [](const std::string& text) {
        std::vector<nlohmann::json> lines = TraceLines(text);
        std::erase_if(lines, [](const nlohmann::json& e) { return e["ev"] == "log" && e["f"] == 0; });
        return lines;
    };
    const std::vector<nlohmann::json> window = framesOnward(ReadFile(dir / "window.jsonl"));
    const std::vector<nlohmann::json> headless = framesOnward(replayed.out);
    std::vector<int> scenes;
    for (const auto& e : Events(window, "scene")) scenes.push_back(e["index"].get<int>());
    EXPECT_EQ(scenes, part.scenes);
    const auto has = [&](const nlohmann::json& wanted) {
        return std::ranges::any_of(window, [&](const nlohmann::json& e) {
            return std::ranges::all_of(wanted.items(), [&](const auto& kv) {
                return e.value(kv.key(), nlohmann::json()) == kv.value();
            });
        });
    };
    for (const auto& [wanted, what] : part.happenings) EXPECT_TRUE(has(wanted)) << what;
    const std::size_t n = std::min(window.size(), headless.size());
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(headless[i], window[i]) << "trace line " << i + 1;
    EXPECT_EQ(headless.size(), window.size());
}

INSTANTIATE_TEST_SUITE_P(
    Parts, RecordReplayWindowTest,
    ::testing::Values(
        Part{"bedroom",
             2,
             {2, 5, 3},
             {R"("key":"e")", R"("key":"space")", R"("key":"escape")", R"("key":"f3")", R"("mouse":"left")",
              R"("pointer":)"},
             {{{{"ev", "log"}, {"msg", "developer overlay on"}}, "F3 showed the overlay"},
              {{{"ev", "active"}, {"obj", "PauseMenu/Menu"}, {"on", true}}, "Escape opened the pause menu"},
              {{{"ev", "watch"}, {"key", "SmartPhoneManager.callEnd"}, {"value", true}},
               "the call was taken"}}},
        Part{"maze",
             3,
             {3, 5, 4},
             {R"("key":"e")", R"("key":"space")", R"("key":"w")", R"("pointer":)"},
             {{{{"ev", "watch"}, {"key", "TutoManager.isTutoEnd"}, {"value", true}},
               "the tutorial was paged through"},
              {{{"ev", "watch"}, {"key", "keypadManager.isOpen"}, {"value", true}}, "the code was typed"}}},
        Part{"end",
             4,
             {4, 5, 1},
             {R"("key":"space")"},
             {{{{"ev", "active"}, {"obj", "Canvas/Menu/Main"}, {"on", true}},
               "the title's press opened the menu"}}}),
    [](const ::testing::TestParamInfo<Part>& info) { return info.param.name; });

}  // namespace
}  // namespace nc::e2e
