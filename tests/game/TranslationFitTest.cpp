// Every label of every scene in every language, laid out as the game lays it out at the two
// screen sizes we ship for (1280x720 and a small 800x480 phone): nothing may be cut off at its box,
// no character may be missing from the font, and nothing is shown under 12 px at 1280x720.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/QualitySettings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/Translations.h"
#include "engine/ui/WorldTextLabel.h"
#include "game/settings/LanguageSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace nc::test {
namespace {

struct Screen {
    float width, height;
};
constexpr Screen kScreens[] = {{1280.0f, 720.0f}, {800.0f, 480.0f}};
// On the larger screen every label, shrunk or not, is at least this tall.
constexpr Screen kReadable = kScreens[0];
constexpr int kReadablePixels = 12;

using Visit = std::function<void(ui::TextLabel&, const ui::UiRect&, float scale)>;

// As the interface module places them: a canvas covers the screen, a canvas inside another is a
// root of its own, and hidden pages are placed as if shown.
void Place(SceneObject& object, const ui::UiRect& parent, float scale, bool root, const Visit& visit) {
    // A root takes the box it is given even if it has a RectTransform, and an object without one
    // hands its parent's box on unchanged to its children.
    const auto* rect = object.GetComponent<ui::RectTransform>();
    const ui::UiRect placed = rect && !root ? rect->Place(parent, scale) : parent;
    for (ui::TextLabel* label : object.GetComponents<ui::TextLabel>()) visit(*label, placed, scale);
    // A nested canvas is left out because Sweep starts a separate Place at every canvas of the
    // scene. Descending into it here would visit its labels twice, once in the wrong box.
    for (Transform* child : object.GetTransform().Children())
        if (!child->Owner().GetComponent<ui::Canvas>()) Place(child->Owner(), placed, scale, false, visit);
}

// Fonts reserve glyph index 0 for characters they don't contain, so a single 0 is enough. An empty
// list misses nothing.
bool MissesGlyphs(const std::vector<ui::PlacedGlyph>& glyphs) {
    return std::any_of(glyphs.begin(), glyphs.end(), [](const ui::PlacedGlyph& g) { return g.glyph == 0; });
}

// What is wrong with a label as laid out on that screen, or null.
const char* FaultOf(const ui::TextLayout& layout, const Screen& screen) {
    if (!layout.fits) return "cut off at its box";
    if (MissesGlyphs(layout.glyphs)) return "a character missing from the font";
    const bool readableScreen = screen.width == kReadable.width && screen.height == kReadable.height;
    if (readableScreen && layout.pixelSize < kReadablePixels) return "shown under 12 px";
    return nullptr;
}

class TranslationFitTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetStderrEnabled(false);
        std::string error;
        // The macro has to be a string literal, as it is joined to the path at compile time.
        ASSERT_TRUE(translations.Load(NC_SOURCE_DIR "/content/translations", error)) << error;
        engine.Context().Provide<ui::Translations>(&translations);
        engine.Context().Provide<Prefs>(&prefs);
        engine.Context().Provide<QualitySettings>(&quality);
        engine.Context().Provide<Input>(&input);
        engine.SetDeterministicLoads(true);
        ASSERT_TRUE(engine.LoadCatalogue(error)) << error;
        // Stored before any scene loads, so the first scene's LanguageSettings finds a language
        // instead of an empty store.
        prefs.SetInt(LanguageSettings::kLangKey, LanguageSettings::kEnglish);
    }
    // The switch is static and outlives this fixture, so later tests would stay silent without
    // this.
    void TearDown() override { Log::SetStderrEnabled(true); }

    // One complaint per label, language and screen that does not fit.
    void Sweep(Scene& scene, const char* code, std::vector<std::string>& faults) {
        for (const Screen& screen : kScreens)
            for (ui::Canvas* canvas : scene.ComponentsOf<ui::Canvas>())
                Place(canvas->Owner(), {0.0f, 0.0f, screen.width, screen.height},
                      canvas->ScaleFor(screen.width, screen.height), true,
                      [&](ui::TextLabel& label, const ui::UiRect& box, float scale) {
                          if (label.text.empty()) return;
                          const ui::TextLayout& layout = label.Layout({box.width, box.height}, scale);
                          const char* fault = FaultOf(layout, screen);
                          if (fault)
                              faults.push_back(scene.Name() + ": " + label.Owner().Path() + ": " + code +
                                               " at " + std::to_string(static_cast<int>(screen.width)) + "x" +
                                               std::to_string(static_cast<int>(screen.height)) + ": '" +
                                               label.text + "': " + fault);
                      });
        for (ui::WorldTextLabel* sign : scene.ComponentsOf<ui::WorldTextLabel>()) {
            std::shared_ptr<ui::Font> face =
                sign->font ? sign->font : ui::Font::Default(engine.ContentRoot());
            ui::TextStyle style;
            style.wrap = false;
            if (MissesGlyphs(ui::LayOutText(*face, sign->text, {1e6f, 1e6f}, style).glyphs))
                faults.push_back(scene.Name() + ": " + sign->Owner().Path() + ": " + code + ": '" +
                                 sign->text + "': a character missing from the font");
        }
    }

    Engine engine{NC_SOURCE_DIR "/content"};
    ui::Translations translations;
    Prefs prefs{std::filesystem::path()};  // in memory
    QualitySettings quality;
    // Must stay above the input, which is constructed from it: members are initialised in the
    // order they are declared.
    Time clock;
    Input input{clock};
};

TEST_F(TranslationFitTest, EveryLabelFitsItsBoxInEveryLanguage) {
    // Complaints are gathered over all scenes and reported together at the end, so one run lists
    // every label to shorten instead of stopping at the first.
    std::vector<std::string> faults;
    int swept = 0;
    for (const SceneEntry& entry : engine.Catalogue()) {
        std::string error;
        ASSERT_TRUE(engine.LoadSceneNow(entry.index, error)) << error;
        Scene& scene = *engine.ActiveScene();
        const std::vector<LanguageSettings*> languages = scene.ComponentsOf<LanguageSettings>();
        // Also guards front() below, which needs a non-empty list.
        ASSERT_EQ(languages.size(), 1u) << entry.name << ": one Language per scene with interface text";
        LanguageSettings& language = *languages.front();
        language.OnStart();  // records the scene's sizes before the first language is applied
        // Plain functions, not member pointers: the sanitizer build misreads an array of those.
        using Translate = void (*)(LanguageSettings&);
        // The order must match kCodes, because one index picks both the translation and the code
        // in the complaint: a swapped pair would blame the wrong language. The array also needs an
        // entry for every index below kLanguageCount.
        const Translate translate[] = {[](LanguageSettings& l) { l.TranslateToEnglish(); },
                                       [](LanguageSettings& l) { l.TranslateToFrench(); },
                                       [](LanguageSettings& l) { l.TranslateToSpanish(); },
                                       [](LanguageSettings& l) { l.TranslateToPortugales(); },
                                       [](LanguageSettings& l) { l.TranslateToRussia(); },
                                       [](LanguageSettings& l) { l.TranslateToGerman(); }};
        for (int i = 0; i < LanguageSettings::kLanguageCount; ++i) {
            translate[i](language);
            Sweep(scene, LanguageSettings::kCodes[i], faults);
        }
        // Counted once per scene, not per language or screen: 10 keyed labels add 10, although
        // they were laid out in each language at both sizes.
        swept += static_cast<int>(language.texts.size());
    }
    // Without this minimum an empty catalogue, or scenes without keyed labels, would leave no
    // faults and pass.
    EXPECT_GT(swept, 80) << "the sweep reached the game's keyed labels";
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " labels do not fit:\n" << all;
}

}  // namespace
}  // namespace nc::test
