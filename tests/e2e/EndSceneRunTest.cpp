// The end scene headless, as the exit door leaves it: the closing cutscene sounds each of its cues
// at its time, the story's sounds come in their order, and at the cutscene's end the interstitial
// is asked for and the loading screen takes over, on its way to the main menu.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

namespace nc::e2e {
namespace {

constexpr double kFrame = 1.0 / 60.0;

nlohmann::json ClosingCutscene() {
    std::ifstream file(std::string(NC_SOURCE_DIR) + "/content/cutscenes/end.json");
    return nlohmann::json::parse(file);
}

// A cue of the cutscene as the trace tells it: the source's object name, what it did, the clip.
struct Cue {
    double t;
    std::string src, op, clip;
};

std::string Stem(const std::string& path) {
    const std::string name = path.substr(path.rfind('/') + 1);
    return name.substr(0, name.rfind('.'));
}

// The sound calls of the cutscene, with the clip each names (for Play and Stop, the one of the first
// source on the target, which is the one a call binds).
std::vector<Cue> SoundCues(const nlohmann::json& cutscene, const nlohmann::json& scene) {
    auto clipOf = [&](const std::string& path) {
        std::string found;
        auto walk = [&](auto&& self, const nlohmann::json& objects, const std::string& prefix) -> void {
            for (const auto& o : objects) {
                const std::string at = prefix + o.value("name", std::string());
                if (at == path)
                    for (const auto& c : o.value("components", nlohmann::json::array()))
                        if (c["type"] == "SoundSource" && found.empty()) found = Stem(c["clip"]);
                if (o.contains("children")) self(self, o["children"], at + "/");
            }
        };
        walk(walk, scene["objects"], "");
        return found;
    };
    const std::map<std::string, std::string> ops = {
        {"OneShot", "oneshot"}, {"Play", "play"}, {"PlayClip", "play"}, {"Stop", "stop"}};
    std::vector<Cue> cues;
    for (const auto& track : cutscene["tracks"]) {
        if (track["type"] != "calls") continue;
        for (const auto& key : track["keys"])
            for (const auto& call : key["calls"]) {
                const std::string target = call["target"];
                const std::string path = target.substr(1, target.find(':') - 1);
                if (target.substr(target.find(':') + 1) != "SoundSource") continue;
                const std::string op = ops.at(call["op"]);
                const std::string clip = call.contains("arg") ? Stem(call["arg"]) : clipOf(path);
                cues.push_back({key["t"].get<double>(), path.substr(path.rfind('/') + 1), op, clip});
            }
    }
    return cues;
}

double FirstTime(const std::vector<nlohmann::json>& sounds, const std::string& clip) {
    for (const auto& s : sounds)
        if (s["clip"] == clip) return s["t"].get<double>();
    return -1.0;
}

TEST(EndSceneRunTest, TheClosingCutscenePlaysItsSoundsThenTheGameLeavesForTheMenu) {
    const nlohmann::json cutscene = ClosingCutscene();
    std::ifstream sceneFile(std::string(NC_SOURCE_DIR) + "/content/scenes/end.json");
    const nlohmann::json scene = nlohmann::json::parse(sceneFile);
    const double duration = cutscene["duration"].get<double>();
    ASSERT_GE(duration, 18.0);
    ASSERT_LE(duration, 25.0);

    TempDir dir("end-scene");
    const RunResult run =
        RunGame({"--headless", "--scene", "4", "--seconds", std::to_string(duration + 1.0), "--prefs",
                 dir / "prefs", "--trace", "-", "--watch", "LoadingManager.loadSceneIndex"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("[error]"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("[warning]"), std::string::npos) << run.err;
    const auto trace = TraceLines(run.out);
    const auto sounds = Events(trace, "sound");

    // Every sound cue of the cutscene, on the frame its time falls in.
    const std::vector<Cue> cues = SoundCues(cutscene, scene);
    ASSERT_FALSE(cues.empty());
    for (const Cue& cue : cues) {
        const bool heard = std::any_of(sounds.begin(), sounds.end(), [&](const nlohmann::json& s) {
            return s["src"] == cue.src && s["op"] == cue.op && s["clip"] == cue.clip &&
                   std::abs(s["t"].get<double>() - cue.t) <= kFrame + 1e-6;
        });
        EXPECT_TRUE(heard) << cue.src << " " << cue.op << " " << cue.clip << " at " << cue.t;
    }

    // The story in sound: carpet under the feet, then concrete; the slam, the cry behind the door,
    // the breath calming, the rain and the last chord of relief.
    double lastCarpet = 0.0, firstConcrete = duration;
    for (const auto& s : sounds) {
        const std::string clip = s["clip"];
        if (clip.rfind("footstep_carpet", 0) == 0) lastCarpet = std::max(lastCarpet, s["t"].get<double>());
        if (clip.rfind("footstep_tile", 0) == 0)
            firstConcrete = std::min(firstConcrete, s["t"].get<double>());
    }
    EXPECT_LT(lastCarpet, firstConcrete);
    const double slam = FirstTime(sounds, "door_slam");
    EXPECT_LT(firstConcrete, slam);
    EXPECT_LT(slam, FirstTime(sounds, "creature_cry_far"));
    EXPECT_LT(FirstTime(sounds, "creature_cry_far"), FirstTime(sounds, "breath_calm"));
    EXPECT_LT(FirstTime(sounds, "breath_calm"), FirstTime(sounds, "stinger_escaped"));
    for (const auto& s : sounds) {
        if (s["clip"] == "fluorescent_hum" && s["op"] == "stop") {
            EXPECT_NEAR(s["t"].get<double>(), slam, kFrame) << "the shut door cuts the maze's hum";
        }
    }

    // Then the interstitial, and the loading screen in the same frame, at the cutscene's length.
    const auto ads = Events(trace, "ad");
    const auto shown = std::find_if(ads.begin(), ads.end(), [](const auto& a) { return a["op"] == "show"; });
    ASSERT_NE(shown, ads.end()) << run.out;
    const auto scenes = Events(trace, "scene");
    ASSERT_EQ(scenes.size(), 2u) << run.out;
    EXPECT_EQ(scenes[0]["index"], 4);
    EXPECT_EQ(scenes[1]["index"], 5);
    EXPECT_EQ((*shown)["f"], scenes[1]["f"]);
    EXPECT_NEAR(scenes[1]["t"].get<double>(), duration, 2 * kFrame);
    const auto showLine = std::find(trace.begin(), trace.end(), *shown);
    const auto sceneLine = std::find(trace.begin(), trace.end(), scenes[1]);
    EXPECT_LT(showLine, sceneLine) << "the ad is asked for before the switch";
    const auto watches = Events(trace, "watch");
    ASSERT_FALSE(watches.empty());
    EXPECT_EQ(watches.back()["value"], 1) << "on to the main menu";
    EXPECT_EQ(watches.back()["f"], scenes[1]["f"]);
}

}  // namespace
}  // namespace nc::e2e
