// The interface language of a scene: the device's language on a first run, the stored one after,
// the six languages' texts on every keyed label (hidden pages and world text included), the
// per-language sizes of the three label sets, the language buttons and a choice carried into the
// next scene.
#include "engine/app/AppServices.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/setup/EngineBuilder.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/Translations.h"
#include "engine/ui/WorldTextLabel.h"
#include "game/settings/ButtonActiveManager.h"
#include "game/settings/LanguageSettings.h"

#include "GameFixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace nc::test {
namespace {

// Every sized label with a size of its own, so that a size taken from the wrong label shows.
const std::map<std::string, float> kRecorded = {
    {"Options", 24},         {"MainMenu", 46}, {"Resume", 23},  {"Sensitivity", 44}, {"Off", 22},
    {"Medium", 21},          {"On", 19},       {"Restart", 26}, {"DeadMenu", 25},    {"MenuOptions", 27},
    {"MenuSensitivity", 45}, {"MenuOff", 16},  {"Quality", 28}, {"MenuOn", 29},      {"Play", 30}};
// Needs an entry for each name in the size table, since the scene text looks them up with at(),
// which throws on a missing one. Some labels share a key, such as Sensitivity and MenuSensitivity,
// so they show the same words but can still differ in size.
const std::map<std::string, std::string> kKeys = {{"Options", "pause.options"},
                                                  {"MainMenu", "pause.mainmenu"},
                                                  {"Resume", "pause.resume"},
                                                  {"Sensitivity", "options.sensitivity"},
                                                  {"Off", "graphics.off"},
                                                  {"Medium", "graphics.medium"},
                                                  {"On", "graphics.on"},
                                                  {"Restart", "death.restart"},
                                                  {"DeadMenu", "death.mainmenu"},
                                                  {"MenuOptions", "menu.options"},
                                                  {"MenuSensitivity", "options.sensitivity"},
                                                  {"MenuOff", "graphics.off"},
                                                  {"Quality", "graphics.title"},
                                                  {"MenuOn", "graphics.on"},
                                                  {"Play", "menu.play"}};

// A size from the tables, on our canvas.
float Table(float size) {
    // The scale follows from the tests: MainMenu's 46 equals a table size of 20, so the factor is
    // 2.3 and a table size of 18 becomes 41.4.
    return size * LanguageSettings::kTableSizeScale;
}

// A scene with every sized label, a hidden page, a number, a world sign, the language page and the
// Language object with the given flags.
std::string SceneText(const std::string& flags, bool linkLabels = true) {
    // Each label ends with a comma, which is valid only because the Hidden object follows the
    // labels in the same list.
    std::string labels;
    for (const auto& [name, size] : kRecorded)
        labels += R"({"name": ")" + name +
                  R"(", "components": [{"type": "RectTransform"}, {"type": "TextLabel", "textKey": ")" +
                  kKeys.at(name) + R"(", "fontSize": )" + std::to_string(size) + "}]},";
    // Writes a reference from a field of the settings component to a label in the scene. Without
    // links it yields nothing, so the field is absent from the JSON while the label itself still
    // exists.
    auto link = [&](const char* field, const char* label) {
        return linkLabels ? std::string(R"(")") + field + R"(": "#Canvas/)" + label + R"(:TextLabel", )"
                          : std::string();
    };
    std::string buttons;
    for (const char* b : {"english", "french", "spanish", "portaguls", "russia", "german"}) {
        // The component's field names and the page's object names are spelled differently, so this
        // table joins them: the field portagulsBtn points to the object Portuguese.
        static const std::map<std::string, std::string> kPage = {
            {"english", "English"},      {"french", "French"},  {"spanish", "Spanish"},
            {"portaguls", "Portuguese"}, {"russia", "Russian"}, {"german", "German"}};
        buttons += std::string(R"(")") + b + R"(Btn": "#LanguageOptions/Page/)" + kPage.at(b) +
                   R"(:ButtonActiveManager", )";
    }
    // The flags close the component's list of fields after links that end in commas, so they must
    // hold at least one field or the JSON would not parse.
    return R"({"name": "lang", "objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
           labels + R"(
        {"name": "Hidden", "active": false, "children": [
          {"name": "Title", "components": [{"type": "TextLabel", "textKey": "language.title"}]}]},
        {"name": "Number", "components": [{"type": "TextLabel", "text": "0.50"}]}]},
      {"name": "Sign", "components": [{"type": "WorldTextLabel", "textKey": "door.exit"}]},
      {"prefab": "prefabs/ui/language_options.json", "name": "LanguageOptions"},
      {"name": "Language", "components": [{"type": "LanguageSettings", )" +
           buttons + link("optionText", "Options") + link("menuText", "MainMenu") +
           link("resumeText", "Resume") + link("sensitivityText", "Sensitivity") +
           link("effectDecText", "Off") + link("midQuText", "Medium") + link("effectActText", "On") +
           link("restartText", "Restart") + link("mainmenuDeadText", "DeadMenu") +
           link("optionTxt", "MenuOptions") + link("sensitivityTxt", "MenuSensitivity") +
           link("effectDecTxt", "MenuOff") + link("qualityBtnTxt", "Quality") +
           link("effectActTxt", "MenuOn") + link("playBtnTxt", "Play") + flags + "}]}]}";
}

const char* const kAll = R"("isPauseMenu": true, "isDeadMenu": true, "isMainMenu": true)";
// The order is that of the stored language numbers, from 0 for English to 5 for German, so a test
// can use a language index directly to find its button.
const char* const kButtons[] = {"English", "French", "Spanish", "Portuguese", "Russian", "German"};

// Engine, translations and preferences last for a whole test, while each call of Start loads a new
// scene. Calling it again therefore acts like entering the next level with the player's stored
// choice.
class LanguageSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetStderrEnabled(false);
        sink = Log::AddSink([this](Log::Level, std::string_view line) { log.emplace_back(line); });
        std::string error;
        // A fatal failure here skips the test body, so no test goes on to look up texts in
        // translations that did not load.
        ASSERT_TRUE(translations.Load(NC_SOURCE_DIR "/content/translations", error)) << error;
        // Both services must be in place before a scene runs its first frame, because that is when
        // the language is chosen and applied.
        engine.Context().Provide<ui::Translations>(&translations);
        engine.Context().Provide<Prefs>(&prefs);
    }
    void TearDown() override {
        Log::RemoveSink(sink);
        Log::SetStderrEnabled(true);
    }
    // Loads the scene and runs its first frame, in which the language is chosen and applied.
    void Start(const std::string& flags = kAll, bool linkLabels = true) {
        std::string error;
        ASSERT_TRUE(SetSceneFromText(engine, SceneText(flags, linkLabels), error)) << error;
        engine.Frame(1.0 / 60.0);
        // Fetched again for each scene, since every scene brings its own settings component.
        language = engine.ActiveScene()->Find("Language")->GetComponent<LanguageSettings>();
    }
    // Paths start below the canvas and may be nested, as in Hidden/Title. The object and its label
    // must exist, because the result is dereferenced unchecked.
    ui::TextLabel& Label(const std::string& path) {
        return *engine.ActiveScene()->Find("Canvas/" + path)->GetComponent<ui::TextLabel>();
    }
    float Size(const std::string& name) { return Label(name).fontSize; }
    std::string Text(const std::string& name) { return Label(name).text; }
    // Expected texts are read from the loaded translations, so rewording one of them needs no
    // change in the tests.
    std::string In(const char* code, const std::string& key) { return *translations.Find(code)->Find(key); }
    ButtonActiveManager& LanguageButton(const char* name) {
        return *engine.ActiveScene()
                    ->Find(std::string("LanguageOptions/Page/") + name)
                    ->GetComponent<ButtonActiveManager>();
    }
    // Runs the button's click handlers directly, without pointer input or layout, and so works on
    // the wiring alone.
    void Click(const char* button) {
        engine.ActiveScene()
            ->Find(std::string("LanguageOptions/Page/") + button)
            ->GetComponent<ui::Button>()
            ->onClick.Invoke();
    }
    // The sizes of the sized labels that differ from their recorded ones.
    std::map<std::string, float> Changed() {
        std::map<std::string, float> changed;
        // The comparison is exact, and a label whose new size equals its recorded one is not
        // listed. MainMenu at a table size of 20 is such a case, so tests that care about it check
        // it separately.
        for (const auto& [name, size] : kRecorded)
            if (Size(name) != size) changed[name] = Size(name);
        return changed;
    }

    Engine engine{NC_SOURCE_DIR "/content"};
    ui::Translations translations;
    Prefs prefs{std::filesystem::path()};  // in memory
    // Built on the engine, and the reference below points into it, so these three members must
    // keep their order.
    std::unique_ptr<EngineModules> modules = EngineBuilder().App().Build(engine);
    AppServices& app = modules->App();
    std::vector<std::string> log;
    int sink = 0;
    LanguageSettings* language = nullptr;
};

TEST_F(LanguageSettingsTest, AFirstRunTakesTheDevicesLanguageAndStoresIt) {
    struct Case {
        const char* device;
        int index;
        const char* code;
    };
    // Italian is not among the six languages and falls back to English, with index 0.
    for (const Case& c : {Case{"de", 5, "de"}, Case{"fr", 1, "fr"}, Case{"es", 2, "es"}, Case{"pt", 3, "pt"},
                          Case{"ru", 4, "ru"}, Case{"it", 0, "en"}, Case{"en", 0, "en"}}) {
        SCOPED_TRACE(c.device);
        // The previous case stored its language. Without this deletion, the next case would no
        // longer be a first run and the device would not be asked.
        prefs.DeleteKey("lang");
        ASSERT_TRUE(app.OverrideSystemLanguage(c.device));
        Start();
        EXPECT_EQ(language->langIndex, c.index);
        // The default of -1 is no language's number, so a choice that was applied but not stored
        // would show.
        EXPECT_EQ(prefs.GetInt("lang", -1), c.index);
        for (const char* name : {"Options", "Play", "Restart", "Sensitivity"})
            EXPECT_EQ(Text(name), In(c.code, kKeys.at(name))) << name;
        // Checks all six buttons, so a second button left active fails as surely as a missing one.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(LanguageButton(kButtons[i]).isActive, i == c.index) << kButtons[i];
    }
}

TEST_F(LanguageSettingsTest, GermanOnAFirstRunAppliesEveryGermanSize) {
    ASSERT_TRUE(app.OverrideSystemLanguage("de"));
    Start();
    // Options, for example, goes from 24 to 18 × 2.3 = 41.4. Labels missing from this map, such as
    // Medium and Play, keep the scene's size in German.
    EXPECT_EQ(Changed(), (std::map<std::string, float>{{"Options", Table(18)},
                                                       {"Resume", Table(20)},
                                                       {"Sensitivity", Table(47)},
                                                       {"Off", Table(17)},
                                                       {"Restart", Table(17)},
                                                       {"MenuOptions", Table(18)},
                                                       {"MenuSensitivity", Table(47)},
                                                       {"MenuOff", Table(17)}}));
    EXPECT_EQ(Size("MainMenu"), Table(20)) << "also its size in the scene";
    // The label itself now has the German size, so 44 can only come from a record made before the
    // translation.
    EXPECT_EQ(language->sensitivityfontDef, 44.0f) << "sizes are recorded before any language";
}

TEST_F(LanguageSettingsTest, AStoredLanguageIsAppliedAndANumberBeyondTheListReadsGerman) {
    struct Case {
        int stored;
        int applied;
    };
    ASSERT_TRUE(app.OverrideSystemLanguage("fr"));  // never asked once a language is stored
    // Numbers outside 0 to 5 read as German on either side, so both 9 and -2 become 5. None of the
    // cases expects French, so a wrong question to the device would show.
    for (const Case& c : {Case{9, 5}, Case{-2, 5}, Case{5, 5}, Case{3, 3}, Case{0, 0}}) {
        SCOPED_TRACE(c.stored);
        prefs.SetInt("lang", c.stored);
        Start();
        // The correction is written back: a stored 9 has become 5 after the first frame.
        EXPECT_EQ(prefs.GetInt("lang", -1), c.applied) << "the translation stores the language it applied";
        EXPECT_EQ(Text("Play"), In(LanguageSettings::kCodes[c.applied], "menu.play"));
        EXPECT_TRUE(LanguageButton(kButtons[c.applied]).isActive);
    }
}

TEST_F(LanguageSettingsTest, EachLanguageSetsItsSizesAndEnglishRestoresTheScenesOwn) {
    prefs.SetInt("lang", LanguageSettings::kEnglish);
    Start();
    EXPECT_EQ(Changed(), (std::map<std::string, float>{}));

    language->TranslateToRussia();
    // Medium goes from 21 to 41.4, for example. Options, Resume, Sensitivity, MenuOptions and Play
    // are not listed, so Russian leaves them at the scene's sizes.
    EXPECT_EQ(Changed(), (std::map<std::string, float>{{"Medium", Table(18)},
                                                       {"On", Table(14)},
                                                       {"Off", Table(14)},
                                                       {"MainMenu", Table(12)},
                                                       {"Restart", Table(11)},
                                                       {"DeadMenu", Table(11)},
                                                       {"MenuSensitivity", Table(35)},
                                                       {"MenuOff", Table(17)},
                                                       {"Quality", Table(12)},
                                                       {"MenuOn", Table(17)}}));
    EXPECT_EQ(Text("Options"), In("ru", "pause.options"));
    EXPECT_EQ(prefs.GetInt("lang", -1), LanguageSettings::kRussian);

    language->TranslateToEnglish();
    // An empty map means that all the sizes Russian had changed are back at their recorded values.
    EXPECT_EQ(Changed(), (std::map<std::string, float>{}));
    EXPECT_EQ(Size("MainMenu"), Table(20));
    EXPECT_EQ(Text("Options"), In("en", "pause.options"));

    // Portuguese gives the main menu's effects-off label the effects-on label's starting size.
    language->TranslateToPortugales();
    // The 29 is MenuOn's recorded size, taken without the table's scale. It can be recognised
    // because no two labels in the scene start with the same size.
    EXPECT_EQ(Changed(),
              (std::map<std::string, float>{{"MainMenu", Table(14)}, {"MenuOff", 29}, {"Play", Table(20)}}));
    language->TranslateToSpanish();
    // Coming straight from Portuguese, Play is back at 30 and MenuOff has its own Spanish size, so
    // nothing of the previous language's sizes remains.
    EXPECT_EQ(Changed(), (std::map<std::string, float>{
                             {"Off", Table(19)}, {"MainMenu", Table(14)}, {"MenuOff", Table(18)}}));
}

TEST_F(LanguageSettingsTest, OnlyTheFlaggedSetsAreSized) {
    prefs.SetInt("lang", LanguageSettings::kRussian);
    Start(R"("isPauseMenu": true)");
    // These are the four pause menu entries of the ten that Russian changes when all the sets are
    // flagged. The death and main menu labels keep their sizes.
    EXPECT_EQ(Changed(),
              (std::map<std::string, float>{
                  {"Medium", Table(18)}, {"On", Table(14)}, {"Off", Table(14)}, {"MainMenu", Table(12)}}));
    EXPECT_EQ(Text("Play"), In("ru", "menu.play")) << "every keyed label still speaks the language";
}

TEST_F(LanguageSettingsTest, HiddenPagesWorldTextAndPlainNumbers) {
    prefs.SetInt("lang", LanguageSettings::kFrench);
    // With no set flagged, no label is resized, and the test is about texts alone.
    Start(R"("isPauseMenu": false)");
    // The sign lies outside the canvas and uses another component type, so it shows that the
    // search for keyed texts covers more than interface labels.
    EXPECT_EQ(engine.ActiveScene()->Find("Sign")->GetComponent<ui::WorldTextLabel>()->text,
              In("fr", "door.exit"));
    EXPECT_EQ(Text("Number"), "0.50") << "numbers are no language's";
    // A page created when first shown, after the language was applied, is created in it.
    engine.ActiveScene()->Find("Canvas/Hidden")->SetActive(true);
    engine.Frame(1.0 / 60.0);
    EXPECT_EQ(Text("Hidden/Title"), In("fr", "language.title"));
    language->TranslateToGerman();
    // No frame runs between the call and this check, so a translation must reach existing labels
    // at once, including one that appeared after the first pass.
    EXPECT_EQ(Text("Hidden/Title"), In("de", "language.title"));
    // The label list and the Russian texts must stay equally long, even after the hidden page has
    // added its label.
    EXPECT_EQ(language->texts.size(), language->LocalizationRussia.size());
}

// The language page's click order: the last choice returns to normal, the new one turns active,
// and the scene after speaks it.
TEST_F(LanguageSettingsTest, AChoiceOnTheLanguagePageCarriesIntoTheNextScene) {
    prefs.SetInt("lang", LanguageSettings::kEnglish);
    Start(R"("isMainMenu": true)");
    // The page is shown first, as it would be for a player, so that its buttons are running before
    // the click.
    engine.ActiveScene()->Find("LanguageOptions/Page")->SetActive(true);
    engine.Frame(1.0 / 60.0);  // the active English button becomes the group's last
    // One click has to do three things: swap the active button, translate the labels and set the
    // French sizes of the flagged set.
    Click("French");
    EXPECT_FALSE(LanguageButton("English").isActive);
    EXPECT_TRUE(LanguageButton("French").isActive);
    EXPECT_EQ(Text("Play"), In("fr", "menu.play"));
    EXPECT_EQ(Size("MenuOff"), Table(18));

    // Nothing is passed to the new scene directly. It finds French through the preferences, and
    // sizes the pause menu this time because the flags differ.
    Start(R"("isPauseMenu": true)");
    EXPECT_EQ(Text("Resume"), In("fr", "pause.resume"));
    EXPECT_EQ(Size("Off"), Table(18));
    EXPECT_EQ(Size("MainMenu"), Table(14));
    EXPECT_TRUE(LanguageButton("French").isActive);
    EXPECT_FALSE(LanguageButton("English").isActive);
}

TEST_F(LanguageSettingsTest, AFlaggedSetWithoutItsLabelsIsOneErrorAndNothingChanges) {
    prefs.SetInt("lang", LanguageSettings::kGerman);
    // The labels are in the scene, but the component has no references to them, while its pause
    // menu flag demands them.
    Start(R"("isPauseMenu": true)", false);
    EXPECT_FALSE(language->Enabled());
    // German is stored, yet the text stays English: the check of the links comes before any label
    // is touched.
    EXPECT_EQ(Text("Play"), In("en", "menu.play"));
    // Stops the test if nothing was logged, because reading the front of an empty vector is
    // undefined.
    ASSERT_FALSE(log.empty());
    // The missing fields are named together in one message, so a scene's author sees them all at
    // once.
    EXPECT_NE(log.front().find("not linked: optionText, menuText, resumeText"), std::string::npos)
        << log.front();
}

}  // namespace
}  // namespace nc::test
