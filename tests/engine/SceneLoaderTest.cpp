// Scene files: values, links, prefabs and events, and the messages a bad file gives.
#include "CoreFixtures.h"

#include "engine/core/Register.h"
#include "engine/core/SceneLoader.h"

#include <gtest/gtest.h>

namespace nc::test {
namespace {

// Notes at OnCreate whether its link to a later object is already in place.
class LinkWitness : public Probe {
    NC_COMPONENT_BODY(LinkWitness)
public:
    // Replaces Probe's own OnCreate note with one that tells whether peer was set by then. The
    // label goes in front in the journal, so the link test expects "a:create, peer linked" from
    // the object labelled a.
    void OnCreate() override { Note(peer ? "create, peer linked" : "create, peer missing"); }
};
NC_COMPONENT(LinkWitness, NC_BASE(Probe))

class SceneLoaderTest : public ::testing::Test {
protected:
    SceneLoaderTest() : content("loader") {
        // The root's Probe links to "#~/Head". The "~" stands for the root of the instance, so
        // each copy of the guard reaches its own Head whatever name the copy is given.
        content.Write("prefabs/guard.json", R"({"name": "Guard", "tag": "Enemy", "children": [
            {"name": "Head", "components": [{"type": "Probe", "number": 1, "label": "head"}]}],
            "components": [{"type": "Probe", "label": "body", "other": "#~/Head"}]})");
        // Names itself, so expanding it would never end; the bad-file test expects the nesting
        // limit of 8 to stop it.
        content.Write("prefabs/loop.json", R"({"prefab": "prefabs/loop.json"})");
        // Nests the guard under another name, so an override path into it starts with Leader and
        // not with Guard.
        content.Write("prefabs/squad.json", R"({"name": "Squad", "children": [
            {"prefab": "prefabs/guard.json", "name": "Leader"}]})");
    }
    // Takes a scene's text through parsing and instantiation, then calls EndLoad. Null means that
    // one of the two steps refused the text, and error then holds the message. Prefab paths start
    // at content's root, while the scene's file name is there for the messages: nothing is written
    // at that path.
    std::unique_ptr<Scene> Load(const std::string& text, std::string& error) {
        SceneData data;
        if (!ParseSceneText(content.Root(), "scenes/test.json", text, data, error)) return nullptr;
        auto scene = InstantiateScene(engine.Context(), data, error);
        if (scene) scene->EndLoad();
        return scene;
    }
    ContentDir content;
    Engine engine{NC_TEST_TMP};
};

TEST_F(SceneLoaderTest, ValuesLinksAndHierarchy) {
    std::string error;
    // Box links to Peer, which is listed after it, so a link can't be settled while the objects
    // are read in file order: Peer has to exist first.
    auto scene = Load(R"({"name": "t", "objects": [
        {"name": "Player", "tag": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0], "children": [
            {"name": "CameraRoot", "position": [0, 1.5, 0]}]},
        {"name": "Box", "active": false, "layer": 3, "components": [
            {"type": "Probe", "label": "box", "number": 7, "amount": 0.25, "flag": true, "offset": [1, 0, -1],
             "tint": "#FF800040", "other": "#Player/CameraRoot", "peer": "#Peer", "watcher": "#Peer", "numbers": [1, 2, 3],
             "onClick": [{"target": "#Peer:Probe", "op": "Pick", "arg": 2}, {"target": "#Peer:Probe", "op": "Ping"}]}]},
        {"name": "Peer", "components": [{"type": "Probe", "label": "peer"}, {"type": "Quiet", "enabled": false}]}]})",
                      error);
    ASSERT_TRUE(scene) << error;
    SceneObject* box = scene->Find("Box");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->ActiveSelf());
    EXPECT_EQ(box->Layer(), 3);
    Probe* probe = box->GetComponent<Probe>();
    EXPECT_EQ(probe->number, 7);
    EXPECT_FLOAT_EQ(probe->amount, 0.25f);
    EXPECT_TRUE(probe->flag);
    EXPECT_EQ(probe->offset, Vec3(1, 0, -1));
    // The tint is written as hex pairs for red, green, blue and alpha: in "#FF800040" the pair 80
    // is 128 and 40 is 64, each divided by 255.
    EXPECT_NEAR(probe->tint.g, 128.0f / 255.0f, 1e-6f);
    EXPECT_NEAR(probe->tint.a, 64.0f / 255.0f, 1e-6f);
    EXPECT_EQ(probe->other, scene->Find("Player/CameraRoot"));
    // The link "#Peer" names no component type, so the type of the field picks the Probe on that
    // object. The field "other" holds an object and gets the object itself.
    EXPECT_EQ(probe->peer, scene->Find("Peer")->GetComponent<Probe>());
    EXPECT_EQ(probe->numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(probe->watcher.Get(), probe->peer);
    EXPECT_FALSE(scene->Find("Peer")->GetComponent<Quiet>()->Enabled());
    EXPECT_TRUE(probe->Enabled());
    // The event holds two calls on Peer's Probe, Pick with 2 and Ping without an argument. Invoke
    // has to hand the stored 2 to Pick, and does so although Box, which owns the event, is
    // inactive.
    probe->onClick.Invoke();
    EXPECT_EQ(probe->peer->lastArg, 2);
    // CameraRoot sits 1.5 above Player, which is at (1, 2, 3). Player's quarter turn is about the
    // vertical axis and leaves that offset alone, so the height is 2 + 1.5 = 3.5 and x stays 1.
    const Vec3 camera = scene->Find("Player/CameraRoot")->GetTransform().Position();
    EXPECT_NEAR(camera.x, 1.0f, 1e-5f);
    EXPECT_NEAR(camera.y, 3.5f, 1e-5f);
    EXPECT_NEAR(scene->Find("Player")->GetTransform().Forward().x, 1.0f, 1e-5f);
}

// Both guards come from the same prefab and just GuardB has overrides, so the checks on GuardA
// prove that the changes stay with one instance.
TEST_F(SceneLoaderTest, PrefabsWithOverrides) {
    std::string error;
    // An override key is a path from the prefab's root, with a colon before a component type.
    // ":Probe" is the root's own component, "Head:Probe" the child's, and "Head" without a type
    // sets keys of the child object itself.
    auto scene = Load(R"({"objects": [
        {"prefab": "prefabs/guard.json", "name": "GuardA", "position": [5, 0, 0]},
        {"prefab": "prefabs/guard.json", "name": "GuardB", "overrides": {
            ":Probe": {"label": "boss", "other": "#~"}, "Head:Probe": {"number": 9}, "Head": {"active": false}}}]})",
                      error);
    ASSERT_TRUE(scene) << error;
    EXPECT_EQ(scene->Find("GuardA")->GetTransform().Position(), Vec3(5, 0, 0));
    EXPECT_EQ(scene->Find("GuardA")->Tag(), "Enemy");
    EXPECT_EQ(scene->Find("GuardA")->GetComponent<Probe>()->label, "body");
    EXPECT_EQ(scene->Find("GuardA/Head")->GetComponent<Probe>()->number, 1);
    EXPECT_EQ(scene->Find("GuardB")->GetComponent<Probe>()->label, "boss");
    // The override replaces the prefab's "#~/Head" by "#~", which has to give the root of this
    // instance and not that of GuardA.
    EXPECT_EQ(scene->Find("GuardB")->GetComponent<Probe>()->other, scene->Find("GuardB"));
    EXPECT_EQ(scene->Find("GuardB/Head")->GetComponent<Probe>()->number, 9);
    EXPECT_FALSE(scene->Find("GuardB/Head")->ActiveInHierarchy());
}

TEST_F(SceneLoaderTest, AnInstanceAddsComponentsAndChildrenToItsPrefabs) {
    std::string error;
    // "components" and "children" on an instance extend the prefab's lists, where ":Probe" in
    // "overrides" would change the component already there. The added Probe has the same type as
    // the guard's own and must become a second component after it.
    auto scene = Load(R"({"objects": [{"prefab": "prefabs/guard.json", "name": "Guard",
        "components": [{"type": "Probe", "label": "extra"}], "children": [{"name": "Badge"}],
        "overrides": {"Head": {"children": [{"name": "Hat"}]}}}]})",
                      error);
    ASSERT_TRUE(scene) << error;
    SceneObject* guard = scene->Find("Guard");
    std::vector<std::string> labels;
    for (Probe* probe : guard->GetComponents<Probe>()) labels.push_back(probe->label);
    EXPECT_EQ(labels, (std::vector<std::string>{"body", "extra"}));
    EXPECT_NE(scene->Find("Guard/Head"), nullptr);
    EXPECT_NE(scene->Find("Guard/Badge"), nullptr);
    EXPECT_NE(scene->Find("Guard/Head/Hat"), nullptr) << "an override adds to a child the same way";
    EXPECT_EQ(scene->Find("Guard/Head")->GetComponent<Probe>()->label, "head");
}

TEST_F(SceneLoaderTest, OverridesReachIntoANestedPrefab) {
    std::string error;
    // The instance gives no name, so its root keeps Squad from the prefab. Override paths start
    // below that root, and "Leader/Head" passes into the nested guard by the name that squad.json
    // gave it.
    auto scene = Load(R"({"objects": [{"prefab": "prefabs/squad.json", "overrides": {
        "Leader/Head:Probe": {"number": 7}, "Leader/Head": {"tag": "Boss"}, "Leader:Probe": {"label": "lead"}}}]})",
                      error);
    ASSERT_TRUE(scene) << error;
    EXPECT_EQ(scene->Find("Squad/Leader/Head")->GetComponent<Probe>()->number, 7);
    EXPECT_EQ(scene->Find("Squad/Leader/Head")->Tag(), "Boss");
    EXPECT_EQ(scene->Find("Squad/Leader")->GetComponent<Probe>()->label, "lead");
    EXPECT_FALSE(Load(
        R"({"objects": [{"prefab": "prefabs/squad.json", "overrides": {"Leader/Tail:Probe": {"number": 1}}}]})",
        error));
    // The message names guard.json and not squad.json, because Leader was found and the missing
    // Tail was looked for inside the nested prefab.
    EXPECT_NE(error.find("no child 'Tail' in prefab prefabs/guard.json"), std::string::npos) << error;
}

TEST_F(SceneLoaderTest, OnCreateRunsAfterLinksAndStartAfterAllCreates) {
    std::vector<std::string> journal;
    Probe::journal = &journal;
    std::string error;
    auto scene = Load(
        R"({"objects": [{"name": "A", "components": [{"type": "LinkWitness", "label": "a", "peer": "#B"}]},
                                      {"name": "B", "components": [{"type": "Probe", "label": "b"}]}]})",
        error);
    ASSERT_TRUE(scene) << error;
    engine.SetScene(std::move(scene));
    engine.Frame(0.01);
    // The engine holds the scene until the fixture is destroyed, which is after the local journal
    // is gone. Without this reset, a Probe that made a note during teardown would write into a
    // dead vector.
    Probe::journal = nullptr;
    ASSERT_GE(journal.size(), 6u);
    // Create and enable run together for each object, in file order, and both starts wait until
    // the last object is enabled. A's link is in place at its create although B is created after
    // it.
    EXPECT_EQ(std::vector<std::string>(journal.begin(), journal.begin() + 6),
              (std::vector<std::string>{"a:create, peer linked", "a:enable", "b:create", "b:enable",
                                        "a:start", "b:start"}));
}

TEST_F(SceneLoaderTest, BadFilesNameFilePlaceAndField) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"{\"objects\": [\n  {\"name\": \"A\",}\n]}",
         "scenes/test.json:2:16: syntax error while parsing object key"},
        {R"([1, 2])", "scenes/test.json:1:1: top level: got [1,2] (expected an object with \"objects\")"},
        {R"({"objects": [{"name": "A"}], "extra": 1})",
         "top level: unknown key 'extra' (expected name or objects)"},
        {R"({"objects": [{"tag": "x"}]})",
         "scenes/test.json:1:14: object at top level: missing key 'name' (expected an object with a name)"},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "colour": 1}]}]})",
         "object A/B: unknown key 'colour' (expected one of name, tag,"},
        {R"({"objects": [{"name": "A", "position": [1, 2]}]})",
         "scenes/test.json:1:40: object A: field position: got [1,2] (expected [x, y, z])"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Missing"}]}]})",
         "object A: unknown component type 'Missing' (expected a registered type)"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "speed": 1}]}]})",
         "scenes/test.json:1:70: object A: component Probe: unknown field 'speed' (expected a field of "
         "Probe)"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "number": 1.5}]}]})",
         "object A: component Probe: field number: got 1.5 (expected a whole number)"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "number": 99999999999}]}]})",
         "scenes/test.json:1:71: object A: component Probe: field number: got 99999999999 (expected a whole "
         "number from -2147483648 to 2147483647)"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "amount": 1e39}]}]})",
         "field amount: got 1e+39 (expected a number within the range of a float)"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "amount": 1e999}]}]})",
         "scenes/test.json:1:71: number out of range: 1e999 (expected a number within the range of a "
         "double)"},
        {R"({"objects": [{"name": "A", "position": [0, 1e39, 0]}]})",
         "field position: got 1e+39 (expected a number within the range of a float)"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "flag": "yes"}]}]})",
         "object A: component Probe: field flag: got the string 'yes' (expected true or false)"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "enabled": 0}]}]})",
         "scenes/test.json:1:72: object A: component Probe: field enabled: got 0 (expected true or false)"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "tint": "red"}]}]})",
         "field tint: got the string 'red' (expected a colour \"#RRGGBB\" or \"#RRGGBBAA\")"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "other": "Player"}]}]})",
         "field other: got the string 'Player' (expected a link \"#Object/Path\" or \"#Object/Path:Type\")"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "other": "#Nobody"}]}]})",
         "scenes/test.json:1:43: object A: component Probe: field other: link '#Nobody' names no object "
         "(expected "
         "the path of an object in the scene)"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "peer": "#A:Quiet"}]}]})",
         "field peer: object 'A' has no component of the linked type (expected a component Quiet on it)"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "onClick": [{"target": "#A:Probe", "op": "Fly"}]}]}]})",
         "field onClick: call 0: type 'Probe' has no operation 'Fly' (expected an operation registered with "
         "NC_OP)"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "onClick": [{"target": "#A:Probe", "op": "Pick", "arg": "two"}]}]}]})",
         "field onClick: call 0: Probe.Pick: argument: got the string 'two' (expected a whole number)"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "onClick": [{"target": "#A:Probe", "op": "Ping", "arg": 1}]}]}]})",
         "Probe.Ping: got an argument 1 (expected no argument: the operation takes none)"},
        {R"({"objects": [{"prefab": "../outside.json"}]})", "must stay inside content/ (no '..')"},
        {R"({"objects": [{"prefab": "/etc/passwd"}]})", "must be relative to content/"},
        {R"({"objects": [{"prefab": "prefabs/none.json"}]})", "prefab prefabs/none.json: cannot open file"},
        {R"({"objects": [{"prefab": "prefabs/loop.json"}]})", "prefabs nest deeper than 8 (a cycle?)"},
        {R"({"objects": [{"prefab": "prefabs/guard.json", "overrides": {"Tail:Probe": {"number": 1}}}]})",
         "override 'Tail:Probe': no child 'Tail' in prefab prefabs/guard.json"},
        // A prefab's values are not in the scene's text: placed at the instance, named by their key.
        {R"({"objects": [{"prefab": "prefabs/guard.json", "name": "G", "layer": "x"}]})",
         "scenes/test.json:1:14: object G: field layer: got the string 'x' (expected a whole number)"},
        {R"({"objects": [{"prefab": "prefabs/guard.json", "overrides": {"Head": {"colour": 1}}}]})",
         "scenes/test.json:1:14: object Guard/Head: unknown key 'colour' (expected one of name, tag,"},
    };
    // Each case gets a fresh error string, so no message is left over from the one before. Of the
    // huge numbers, 1e39 fits a double but not a float and is refused at its field, while 1e999
    // doesn't fit a double and is refused as a number.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(Load(c.text, error), nullptr) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error << "\nwanted: " << c.message;
    }
}

TEST_F(SceneLoaderTest, InputSizeAndDepthAreBounded) {
    std::string deep = R"({"objects": [{"name": "A", "components": [{"type": "Probe", "numbers": )";
    // The brackets are balanced and the objects around them closed, so this is valid JSON: the
    // refusal has to come from the depth, 100 levels and more against a limit of 64, and not from
    // the syntax.
    deep += std::string(100, '[') + std::string(100, ']') + "}]}]}";
    SceneData data;
    std::string error;
    EXPECT_FALSE(ParseSceneText(content.Root(), "deep.json", deep, data, error));
    EXPECT_NE(error.find("nesting is deeper than 64 levels"), std::string::npos) << error;
    LoadLimits small;
    small.maxFileBytes = 64;
    // A hundred spaces are no valid JSON either, yet the message must be about the size, so the
    // length has to be checked before the text is parsed.
    EXPECT_FALSE(
        ParseSceneText(content.Root(), "big.json", std::string(100, ' '), data, error, nullptr, small));
    EXPECT_NE(error.find("over the limit of 64 bytes"), std::string::npos) << error;
}

TEST(AssetPathTest, StaysInsideContent) {
    const struct {
        const char* path;
        // A ".." step is refused even where the path would end at the content folder itself, as in
        // "a/..". Empty and "." steps, backslashes, a drive letter and a line break are refused as
        // well.
        bool ok;
    } cases[] = {{"sounds/thunder1.ogg", true},
                 {"a/b/c.png", true},
                 {"", false},
                 {"../x", false},
                 {"a/../../x", false},
                 {"/abs", false},
                 {"a\\b", false},
                 {"a//b", false},
                 {"./a", false},
                 {"C:/x", false},
                 {"a/\n", false},
                 {"a/..", false}};
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(IsSafeAssetPath(c.path, error), c.ok) << "'" << c.path << "' " << error;
    }
}

TEST(CatalogueTest, EntriesThatCannotBeHeldAreErrors) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"scenes": [{"index": 99999999999, "name": "a", "file": "scenes/a.json"}]})",
         "scenes/catalogue.json:1:23: index: got 99999999999 (expected a whole number from -2147483648 to "
         "2147483647)"},
        {R"({"scenes": [{"index": 1.5, "name": "a", "file": "scenes/a.json"}]})",
         "scenes/catalogue.json:1:23: index: got 1.5 (expected a whole number)"},
        {R"({"scenes": [{"index": 1e999, "name": "a", "file": "scenes/a.json"}]})",
         "scenes/catalogue.json:1:23: number out of range"},
        {R"({"scenes": [{"index": 0, "name": "a", "file": "../a.json"}]})",
         "scenes/catalogue.json:1:47: file: asset path '../a.json' must stay inside content/"},
        {R"({"scenes": [{"index": 0, "name": "a", "file": "scenes/a.json"},
                        {"index": 0, "name": "b", "file": "scenes/b.json"}]})",
         "scenes/catalogue.json:2:35: index: build index 0 is listed twice (expected an index of its own)"},
    };
    for (const auto& [text, message] : cases) {
        ContentDir content("catalogue");
        content.Write("scenes/catalogue.json", text);
        // LoadCatalogue takes no path, so the engine's root must be the folder where the catalogue
        // was just written.
        Engine engine(content.Root());
        std::string error;
        EXPECT_FALSE(engine.LoadCatalogue(error)) << text;
        EXPECT_NE(error.find(message), std::string::npos) << "got: " << error << "\nwanted: " << message;
    }
}

}  // namespace
}  // namespace nc::test
