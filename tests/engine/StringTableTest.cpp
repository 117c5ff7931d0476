// Interface texts by key: reading a language file, its errors, the translations folder that holds
// every language with the same keys, and labels that name keys.
#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/ui/StringTable.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/Translations.h"
#include "engine/ui/WorldTextLabel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

namespace nc::test {
namespace {

namespace fs = std::filesystem;

// Files go straight into NC_TEST_TMP, and a second call with the same name replaces the first
// file. The stream is a temporary, so the text is written out before the path is returned.
fs::path WriteFile(const std::string& name, const std::string& text) {
    const fs::path file = fs::path(NC_TEST_TMP) / name;
    std::ofstream(file) << text;
    return file;
}

// A translations folder of this test's own: language code -> file text.
fs::path WriteTranslations(const std::string& test, const std::map<std::string, std::string>& files) {
    // The process id keeps test processes that run side by side out of each other's folders. The
    // last part must be "translations", because the expected messages begin with that folder name,
    // as in "translations/fr.json".
    const fs::path folder = fs::path(NC_TEST_TMP) / (test + "-" + std::to_string(getpid())) / "translations";
    // A file left from an earlier run with the same process id would be loaded as one more
    // language.
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const auto& [code, text] : files) std::ofstream(folder / (code + ".json")) << text;
    return folder;
}

TEST(StringTableTest, ReadsTextsByKeyAndSaysWhereAFileIsWrong) {
    ui::StringTable table;
    std::string error;
    // The slash and the tilde have a special meaning in JSON Pointer paths, so the second key
    // checks that keys are taken literally.
    ASSERT_TRUE(table.Load(WriteFile("en.json", R"({"menu.play": "PLAY", "a/b~c": "odd key"})"), error))
        << error;
    ASSERT_TRUE(table.Find("menu.play"));
    EXPECT_EQ(*table.Find("menu.play"), "PLAY");
    EXPECT_EQ(*table.Find("a/b~c"), "odd key");
    EXPECT_EQ(table.Find("menu.quit"), nullptr);
    // The name keeps the last folder and the file name, so NC_TEST_TMP must end in a folder called
    // "tmp" for this and the messages below to match.
    EXPECT_EQ(table.FileName(), "tmp/en.json");

    struct Case {
        const char* text;
        const char* expected;
    };
    for (const Case& c : {Case{R"(["PLAY"])", "tmp/en-bad.json:1:1: got [\"PLAY\"] (expected an object)"},
                          Case{"{\"menu.play\": \"PLAY\",\n \"menu.quit\": 3}",
                               "tmp/en-bad.json:2:15: menu.quit: got 3 (expected a string)"},
                          Case{R"({"menu.play": )", "tmp/en-bad.json:1:"}}) {
        // Clearing the error keeps the message of one case from satisfying the next.
        error.clear();
        EXPECT_FALSE(table.Load(WriteFile("en-bad.json", c.text), error)) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_EQ(*table.Find("menu.play"), "PLAY") << "a failed load keeps the table it had";
    }
}

TEST(StringTableTest, LabelsShowTheTextOfTheirKeyAndAMissingKeyIsNamed) {
    Engine engine(NC_SOURCE_DIR "/content");  // for the world label's default face
    std::ostringstream trace;
    engine.Context().trace.OpenStream(&trace);
    ui::Translations translations;
    std::string error;
    ASSERT_TRUE(translations.Load(
        WriteTranslations("labels-by-key", {{"en", R"({"menu.play": "PLAY", "door.exit": "EXIT"})"},
                                            {"fr", R"({"menu.play": "JOUER", "door.exit": "SORTIE"})"}}),
        error))
        << error;
    // Play has both a written text and a key, Quit has a key that neither language holds, and Sign
    // takes its text through the world label, so one scene covers the override, the gap and both
    // label types.
    const char* kMenu = R"({"name": "menu", "objects": [{"name": "Canvas", "children": [
      {"name": "Play", "components": [{"type": "TextLabel", "text": "as written", "textKey": "menu.play"}]},
      {"name": "Quit", "components": [{"type": "TextLabel", "textKey": "menu.quit"}]}]},
      {"name": "Sign", "components": [{"type": "WorldTextLabel", "textKey": "door.exit"}]}]})";
    // Each call builds a new scene from the same text. What its labels show depends on the
    // Translations the engine context holds at that moment and on the language then current.
    auto load = [&] {
        SceneData data;
        EXPECT_TRUE(ParseSceneText(NC_TEST_TMP, "scenes/menu.json", kMenu, data, error)) << error;
        std::unique_ptr<Scene> scene = InstantiateScene(engine.Context(), data, error);
        EXPECT_TRUE(scene) << error;
        scene->EndLoad();
        return scene;
    };
    // The path must lead to an object with one of the two label types, as neither pointer is
    // checked. The text is returned as a copy.
    auto text = [](Scene& scene, const char* path) {
        SceneObject* o = scene.Find(path);
        if (auto* label = o->GetComponent<ui::TextLabel>()) return label->text;
        return o->GetComponent<ui::WorldTextLabel>()->text;
    };

    std::unique_ptr<Scene> plain = load();  // no table: tools and tests see the scene as written
    EXPECT_EQ(text(*plain, "Canvas/Play"), "as written");

    // The context gets a pointer to a local object, so the test keeps ownership. Scenes loaded
    // from here on look up their keys.
    engine.Context().Provide<ui::Translations>(&translations);
    // The load is expected to report the key that is missing, so stderr is quiet for its duration;
    // the trace stream still receives the message.
    Log::SetStderrEnabled(false);
    std::unique_ptr<Scene> menu = load();
    Log::SetStderrEnabled(true);
    EXPECT_EQ(text(*menu, "Canvas/Play"), "PLAY");
    EXPECT_EQ(text(*menu, "Sign"), "EXIT");
    EXPECT_EQ(text(*menu, "Canvas/Quit"), "menu.quit") << "the key itself shows what is missing";
    EXPECT_NE(trace.str().find("translations/en.json: no text for key 'menu.quit' (Canvas/Quit)"),
              std::string::npos)
        << trace.str();

    // Once the game has chosen a language, labels created later (a page shown for the first time)
    // are created in it.
    EXPECT_FALSE(translations.SetCurrent("it"));
    // The refused "it" was not among the loaded languages; "fr" was, so the switch succeeds and
    // the next load uses it.
    ASSERT_TRUE(translations.SetCurrent("fr"));
    Log::SetStderrEnabled(false);
    std::unique_ptr<Scene> french = load();
    Log::SetStderrEnabled(true);
    EXPECT_EQ(text(*french, "Canvas/Play"), "JOUER");
    EXPECT_EQ(text(*french, "Sign"), "SORTIE");
}

// A language that falls short of English shows English, key by key, and names each fault; only
// English itself, the reference, stops the start.
TEST(StringTableTest, ALanguageShowsEnglishWhereItsFileFallsShort) {
    const std::string en = R"({"menu.play": "PLAY", "menu.quit": "QUIT"})";
    ui::Translations translations;
    std::string error;
    // This object has to stay loaded to the end of the test, where the failing loads are checked
    // against its German text.
    ASSERT_TRUE(translations.Load(
        WriteTranslations("translations-good",
                          {{"en", en}, {"de", R"({"menu.play": "SPIELEN", "menu.quit": "BEENDEN"})"}}),
        error))
        << error;
    ASSERT_TRUE(translations.Find("de"));
    EXPECT_EQ(*translations.Find("de")->Find("menu.play"), "SPIELEN");
    // English is current although SetCurrent was not called.
    EXPECT_EQ(translations.Current(), translations.Find("en"));
    EXPECT_EQ(translations.Find("fr"), nullptr);
    EXPECT_TRUE(translations.Faults().empty());

    // The code and shown members are read by the first loop only, which is why the fatal cases
    // leave them empty.
    struct Case {
        const char* name;
        std::map<std::string, std::string> files;
        const char* fault;
        const char* code;                          // the language that falls short, showing texts...
        std::map<std::string, const char*> shown;  // ...by key; nullptr: the key is not there
    };
    // A key that English lacks is dropped, so 'menu.old' is not found. The two-faults text spans a
    // line break, which fixes the order as well: pt is reported before ru. For the empty file only
    // its name is compared.
    const Case cases[] = {
        {"missing-key",
         {{"en", en}, {"fr", R"({"menu.play": "JOUER"})"}},
         "translations/fr.json: no text for key 'menu.quit'",
         "fr",
         {{"menu.play", "JOUER"}, {"menu.quit", "QUIT"}}},
        {"stale-key",
         {{"en", en}, {"es", R"({"menu.play": "JUGAR", "menu.quit": "SALIR", "menu.old": "X"})"}},
         "translations/es.json: key 'menu.old' is not in translations/en.json",
         "es",
         {{"menu.play", "JUGAR"}, {"menu.old", nullptr}}},
        {"two-faults",
         {{"en", en}, {"pt", R"({"menu.play": "JOGAR"})"}, {"ru", R"({"menu.quit": "ВЫЙТИ"})"}},
         "translations/pt.json: no text for key 'menu.quit'; shown in English\ntranslations/ru.json: no text "
         "for key 'menu.play'",
         "ru",
         {{"menu.play", "PLAY"}, {"menu.quit", "ВЫЙТИ"}}},
        {"broken-file",
         {{"en", en}, {"de", "{\"menu.play\": 3}"}},
         "translations/de.json:1:15: menu.play: got 3 (expected a string)",
         "de",
         {{"menu.play", "PLAY"}, {"menu.quit", "QUIT"}}},
        {"empty-file", {{"en", en}, {"it", ""}}, "translations/it.json", "it", {{"menu.play", "PLAY"}}},
    };
    for (const Case& c : cases) {
        ui::Translations loaded;
        error.clear();
        std::string log;
        // The sink takes messages of all levels, so the comparison with the faults below also
        // fails on an extra or repeated line. It refers to a local string and is removed before
        // the ASSERT that could leave the loop.
        const int sink = Log::AddSink([&](Log::Level, std::string_view m) { log += std::string(m) + "\n"; });
        // Load succeeds in each of these cases, because a faulty language is reported through
        // Faults and not through the return value.
        EXPECT_TRUE(loaded.Load(WriteTranslations(std::string("translations-") + c.name, c.files), error))
            << c.name << ": " << error;
        Log::RemoveSink(sink);
        std::string faults;
        for (const std::string& f : loaded.Faults()) faults += f + "\n";
        EXPECT_NE(faults.find(c.fault), std::string::npos) << c.name << ": " << faults;
        EXPECT_EQ(log, faults) << c.name << ": each fault is logged, once";
        // A language whose file cannot be used is still found by its code. For "broken-file" the
        // table of "de" answers with PLAY and QUIT, the English texts.
        const ui::StringTable* table = loaded.Find(c.code);
        ASSERT_NE(table, nullptr) << c.name;
        for (const auto& [key, text] : c.shown) {
            const std::string* found = table->Find(key);
            // A null text means the key must be absent; otherwise the key must exist and match
            // exactly.
            if (text)
                EXPECT_TRUE(found && *found == text) << c.name << ": " << key;
            else
                EXPECT_EQ(found, nullptr) << c.name << ": " << key;
        }
    }

    const Case fatal[] = {
        {"no-english", {{"fr", R"({"menu.play": "JOUER"})"}}, "translations: no en.json", "", {}},
        {"broken-english",
         {{"en", "{\"menu.play\": [1]}"}, {"fr", R"({"menu.play": "JOUER"})"}},
         "translations/en.json:1:15: menu.play: got [1] (expected a string)",
         "",
         {}},
    };
    for (const Case& c : fatal) {
        error.clear();
        // The load goes into the object filled at the top of the test. None of the fatal cases has
        // a German file, so finding SPIELEN afterwards proves the old tables survived.
        EXPECT_FALSE(
            translations.Load(WriteTranslations(std::string("translations-") + c.name, c.files), error))
            << c.name;
        EXPECT_NE(error.find(c.fault), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(*translations.Find("de")->Find("menu.play"), "SPIELEN")
            << "a failed load keeps what it had";
    }
}

// The shipped languages have exactly the English keys, each file whole: the start-up fallback is
// for a damaged install, never for our own content.
TEST(StringTableTest, TheShippedTranslationsHaveNoFaults) {
    ui::Translations translations;
    std::string error;
    ASSERT_TRUE(translations.Load(fs::path(NC_SOURCE_DIR) / "content/translations", error)) << error;
    // Load returns true even with faults, so each one is turned into a failure here, and one run
    // lists them all.
    for (const std::string& fault : translations.Faults()) ADD_FAILURE() << fault;
    // A language whose file is absent is not a fault: English and German alone loaded without one
    // in the test above. So each shipped code is asked for by name, and a new language has to be
    // added here.
    for (const char* code : {"en", "fr", "es", "pt", "ru", "de"})
        EXPECT_NE(translations.Find(code), nullptr) << code;
}

// Every key the game's scenes and prefabs name is in the English texts.
TEST(StringTableTest, EveryKeyInTheContentHasAnEnglishText) {
    ui::StringTable table;
    std::string error;
    const fs::path content = NC_SOURCE_DIR "/content";
    ASSERT_TRUE(table.Load(content / "translations" / "en.json", error)) << error;
    // The set sorts the entries and merges repeats, so a key used several times in one file is
    // listed once, while keys counts each use.
    std::set<std::string> missing;
    int keys = 0;
    // A lambda cannot name itself, so it receives itself as the last argument. The return type is
    // written out because the body calls itself before one could be deduced.
    auto visit = [&](const Json& j, const fs::path& file, auto& self) -> void {
        if (j.is_object()) {
            if (j.contains("textKey") && j["textKey"].is_string()) {
                ++keys;
                if (!table.Find(j["textKey"]))
                    missing.insert(file.filename().string() + ": " + j["textKey"].get<std::string>());
            }
            // The walk goes on below an object that has a textKey too, so labels nested at any
            // depth are reached.
            for (const auto& [k, v] : j.items()) self(v, file, self);
        } else if (j.is_array()) {
            for (const Json& v : j) self(v, file, self);
        }
    };
    for (const auto& entry : fs::recursive_directory_iterator(content)) {
        const fs::path& file = entry.path();
        // The files in a translations folder are themselves tables of key and text, not users of
        // keys. The other JSON files under the content folder are all read, and one that does not
        // parse ends the test.
        if (file.extension() != ".json" || file.parent_path().filename() == "translations") continue;
        JsonDocument doc;
        ASSERT_TRUE(doc.ReadFile(file, file.string(), error)) << error;
        visit(doc.Root(), file, visit);
    }
    // Without this check, a scan that found no labels would leave the missing set empty and pass.
    EXPECT_GT(keys, 20) << "the scan found the game's labels";
    // GoogleTest evaluates a streamed message only when the check fails, so the list is not built
    // on a pass.
    EXPECT_TRUE(missing.empty()) << [&] {
        std::string all;
        for (const std::string& m : missing) all += m + "\n";
        return all;
    }();
}

}  // namespace
}  // namespace nc::test
