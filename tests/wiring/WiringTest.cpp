// The wiring reader and check on small content folders: what a scene links and calls, and each kind
// of broken binding named with its file and object.
#include "Wiring.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace nc::wiring {
namespace {

namespace fs = std::filesystem;

// A throwaway content folder; each test names its own, so cached assets never mix.
class Content {
public:
    // The process id keeps test processes running side by side out of one another's folders. The
    // folder is cleared first because a run that ended without its destructor may have left files
    // under the same name and id.
    explicit Content(const std::string& name)
        : root_(fs::temp_directory_path() / ("nc-wiring-" + name + "-" + std::to_string(::getpid()))) {
        fs::remove_all(root_);
    }
    ~Content() { fs::remove_all(root_); }
    // Makes the parent folders, then writes the text over whatever the file held. The stream is a
    // temporary, so it is flushed and closed when the statement ends, before the reader opens the
    // file.
    void Write(const std::string& relative, const std::string& text) const {
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << text;
    }
    const fs::path& Root() const { return root_; }

private:
    // The constructor and the destructor both delete the whole tree below this path, so it must
    // stay a folder that nothing else uses.
    fs::path root_;
};

// A speaker, a camera path and a panel with a play button; `extra` adds to the panel's children.
std::string Scene(const std::string& buttonCalls, const std::string& extra = "") {
    return R"({"objects": [
  {"name": "Speaker", "components": [{"type": "SoundSource"}]},
  {"name": "Path"},
  {"name": "Camera", "components": [{"type": "FollowCamera", "follow": "#Path"}]},
  {"name": "Panel", "children": [
    {"name": "Play", "components": [{"type": "Button", "onClick": )" +
           buttonCalls + R"(}]})" + extra + R"(
  ]}
]})";
}

TEST(Wiring, ListsEveryLinkAndCallWithWhereItIsWritten) {
    Content content("lists");
    // The prefab's button calls an object of the scene, so the link can be resolved only once the
    // prefab is placed in the room.
    content.Write("prefabs/stop_button.json", R"({"name": "Stop", "components": [
        {"type": "Button", "onClick": [{"target": "#Speaker:SoundSource", "op": "Stop"}]}]})");
    // A list of links gives a line each; an empty link gives none.
    content.Write("scenes/room.json", Scene(R"([{"target": "#Speaker:SoundSource", "op": "Play"}])",
                                            R"(, {"prefab": "prefabs/stop_button.json"},
    {"name": "Menu", "components": [{"type": "MainMenuManager", "menus": ["#Panel/Play", "#Path"]},
                                    {"type": "FollowCamera"}]})"));

    const SceneWiring wiring = ReadSceneWiring(content.Root(), "scenes/room.json");
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(wiring.problems.empty()) << wiring.problems.front();

    std::vector<std::string> links;
    for (const Link& link : wiring.links) links.push_back(FormatLink(link));
    // The position is the opening brace of the component that holds the link, column 37 on both
    // lines. That is why the two menus entries share 7:37 although they are separate links. The
    // order of the list is checked too.
    EXPECT_EQ(links, (std::vector<std::string>{
                         "scenes/room.json:4:37  Camera  FollowCamera.follow -> #Path",
                         "scenes/room.json:7:37  Panel/Menu  MainMenuManager.menus -> #Panel/Play",
                         "scenes/room.json:7:37  Panel/Menu  MainMenuManager.menus -> #Path",
                     }));

    std::vector<std::string> calls;
    for (const Call& call : wiring.calls) calls.push_back(FormatCall(call));
    EXPECT_EQ(calls,
              (std::vector<std::string>{
                  "scenes/room.json:6:37  Panel/Play  Button.onClick -> #Speaker:SoundSource.Play(null)",
                  "scenes/room.json:6:122 (prefab prefabs/stop_button.json)  Panel/Stop  Button.onClick "
                  "-> #Speaker:SoundSource.Stop(null)",
              }));
}

TEST(Wiring, FollowsCutsceneCallsAndClipEvents) {
    Content content("assets");
    content.Write("cutscenes/intro.json", R"({"duration": 2, "tracks": [
  {"type": "calls", "keys": [{"t": 1.5, "calls": [{"target": "#Speaker:SoundSource", "op": "Play"}]}]}]})");
    // The controller names its clip as idle.json, and the clip lies beside it in anim, the path
    // the expected line reports.
    content.Write("anim/speaker.json",
                  R"({"default": "Idle", "states": [{"name": "Idle", "clip": "idle.json"}]})");
    // A clip event names no target, only an operation. It is expected to reach the SoundSource on
    // the object that carries the Animator.
    content.Write("anim/idle.json", R"({"length": 1, "tracks": [], "events": [{"t": 0.5, "op": "Stop"}]})");
    content.Write("scenes/room.json", R"({"objects": [
  {"name": "Speaker", "components": [{"type": "SoundSource"}, {"type": "Animator", "controller": "anim/speaker.json"}]},
  {"name": "Timeline", "components": [{"type": "CutscenePlayer", "cutscene": "cutscenes/intro.json"}]}
]})");

    const SceneWiring wiring = ReadSceneWiring(content.Root(), "scenes/room.json");
    EXPECT_TRUE(wiring.problems.empty()) << wiring.problems.front();
    // Stops the test here on a wrong count, since the next lines index the list.
    ASSERT_EQ(wiring.calls.size(), 2u);
    EXPECT_EQ(FormatCall(wiring.calls[0]),
              "anim/idle.json:1:40  Speaker  Animator.clip at 0.5 s -> #Speaker:SoundSource.Stop(null)");
    EXPECT_EQ(FormatCall(wiring.calls[1]),
              "cutscenes/intro.json:2:50  Timeline  CutscenePlayer.cutscene at 1.5 s -> "
              "#Speaker:SoundSource.Play(null)");
}

// Each broken binding is named with the file it is written in, the object and what is wrong.
TEST(Wiring, NamesEachBrokenBindingWithFileAndObject) {
    // The fragments must all occur in the one reported problem. They leave out the column, so an
    // edit within a line does not break them.
    struct Case {
        const char* what;
        std::string scene;
        std::vector<std::string> says;
    };
    const Case cases[] = {
        {"no such operation",
         Scene(R"([{"target": "#Speaker:SoundSource", "op": "Shout"}])"),
         {"scenes/broken.json:6:", "object Panel/Play", "type 'SoundSource' has no operation 'Shout'"}},
        {"argument of the wrong type",
         Scene(R"([{"target": "#Speaker:SoundSource", "op": "OneShot", "arg": 3}])"),
         {"scenes/broken.json:6:", "object Panel/Play", "SoundSource.OneShot: argument"}},
        {"argument where none is taken",
         Scene(R"([{"target": "#Speaker:SoundSource", "op": "Play", "arg": 1}])"),
         {"scenes/broken.json:6:", "object Panel/Play", "expected no argument: the operation takes none"}},
        {"call target that is not there",
         Scene(R"([{"target": "#Speker:SoundSource", "op": "Play"}])"),
         {"scenes/broken.json:6:", "object Panel/Play",
          "call target '#Speker:SoundSource' does not resolve"}},
        {"call target without the component",
         Scene(R"([{"target": "#Path:SoundSource", "op": "Play"}])"),
         {"scenes/broken.json:6:", "object Panel/Play", "'#Path:SoundSource' does not resolve"}},
        {"link that resolves to nothing",
         R"({"objects": [{"name": "Camera", "components": [{"type": "FollowCamera", "follow": "#Gone"}]}]})",
         {"scenes/broken.json:1:", "object Camera", "field follow: link '#Gone' names no object"}},
    };
    for (const Case& c : cases) {
        Content content("broken");
        content.Write("scenes/broken.json", c.scene);
        const SceneWiring wiring = ReadSceneWiring(content.Root(), "scenes/broken.json");
        // Exactly one problem: a fault must neither go unnoticed nor be reported twice. A failure
        // ends the whole test, so the cases after it do not run.
        ASSERT_EQ(wiring.problems.size(), 1u) << c.what;
        for (const std::string& part : c.says)
            EXPECT_NE(wiring.problems[0].find(part), std::string::npos)
                << c.what << ": '" << wiring.problems[0] << "' does not say '" << part << "'";
    }
}

// Cutscenes and clips bind only when they play: the check binds them at once.
TEST(Wiring, NamesBrokenCutsceneAndClipBindings) {
    struct Case {
        const char* what;
        const char* cutscene;
        const char* clip;
        std::vector<std::string> says;
    };
    // These stand in for whichever asset a case does not break, so that the single problem can
    // come only from the other one.
    const char* const goodCutscene = R"({"duration": 1, "tracks": []})";
    const char* const goodClip = R"({"length": 1, "tracks": []})";
    // The first three cases break the cutscene and are reported on Timeline, the last two break
    // the clip and are reported on Speaker. The position is in the asset's file, not the scene's.
    const Case cases[] = {
        {"cutscene call of an object that is not there",
         R"({"duration": 1, "tracks": [{"type": "calls", "keys": [{"t": 0.5, "calls": [{"target": "#Nobody:SoundSource", "op": "Play"}]}]}]})",
         goodClip,
         {"cutscenes/intro.json:1:", "scene scenes/room.json: object Timeline",
          "'#Nobody:SoundSource' does not resolve"}},
        {"cutscene call of no operation",
         R"({"duration": 1, "tracks": [{"type": "calls", "keys": [{"t": 0.5, "calls": [{"target": "#Speaker:SoundSource", "op": "Shout"}]}]}]})",
         goodClip,
         {"cutscenes/intro.json:1:", "object Timeline", "has no operation 'Shout'"}},
        {"cutscene track of an object that is not there",
         R"({"duration": 1, "tracks": [{"type": "activation", "target": "Nobody", "on": [[0, 1]]}]})",
         goodClip,
         {"cutscenes/intro.json:1:", "object Timeline", "no object 'Nobody' in the scene"}},
        {"clip event that no component hears",
         goodCutscene,
         R"({"length": 1, "tracks": [], "events": [{"t": 0.5, "op": "Shout"}]})",
         {"anim/idle.json:1:", "object Speaker",
          "event 'Shout': no component of the object has this operation"}},
        {"clip event with the wrong argument",
         goodCutscene,
         R"({"length": 1, "tracks": [], "events": [{"t": 0.5, "op": "OneShot", "arg": 3}]})",
         {"anim/idle.json:1:", "object Speaker", "SoundSource.OneShot: argument"}},
    };
    for (const Case& c : cases) {
        Content content("assets-broken");
        content.Write("cutscenes/intro.json", c.cutscene);
        content.Write("anim/speaker.json",
                      R"({"default": "Idle", "states": [{"name": "Idle", "clip": "idle.json"}]})");
        content.Write("anim/idle.json", c.clip);
        // The scene is the same for every case and sound in itself; only the two assets it leads
        // to change.
        content.Write("scenes/room.json", R"({"objects": [
  {"name": "Speaker", "components": [{"type": "SoundSource"}, {"type": "Animator", "controller": "anim/speaker.json"}]},
  {"name": "Timeline", "components": [{"type": "CutscenePlayer", "cutscene": "cutscenes/intro.json"}]}
]})");
        const SceneWiring wiring = ReadSceneWiring(content.Root(), "scenes/room.json");
        ASSERT_EQ(wiring.problems.size(), 1u) << c.what;
        for (const std::string& part : c.says)
            EXPECT_NE(wiring.problems[0].find(part), std::string::npos)
                << c.what << ": '" << wiring.problems[0] << "' does not say '" << part << "'";
    }
}

TEST(Wiring, FindsScenesByIndexNameOrFile) {
    Content content("catalogue");
    // Only the catalogue is written, not the scene files it lists, so the lookups below have to
    // succeed from its entries alone.
    content.Write("scenes/catalogue.json",
                  R"({"scenes": [{"index": 0, "name": "boot", "file": "scenes/boot.json"},
                                 {"index": 1, "name": "room", "file": "scenes/room.json"}]})");
    std::vector<std::string> files;
    std::string error;
    ASSERT_TRUE(CatalogueScenes(content.Root(), files, error)) << error;
    EXPECT_EQ(files, (std::vector<std::string>{"scenes/boot.json", "scenes/room.json"}));
    for (const char* argument : {"1", "room", "scenes/room.json"}) {
        // Declared inside the loop so that each form of the argument starts from an empty result
        // and cannot pass on the answer of the one before.
        std::string file;
        EXPECT_TRUE(ResolveSceneArgument(content.Root(), argument, file, error)) << argument << ": " << error;
        EXPECT_EQ(file, "scenes/room.json") << argument;
    }
    std::string file;
    // An unknown name must return false and put the name in the error text.
    EXPECT_FALSE(ResolveSceneArgument(content.Root(), "attic", file, error));
    EXPECT_NE(error.find("no scene 'attic'"), std::string::npos) << error;
}

}  // namespace
}  // namespace nc::wiring
