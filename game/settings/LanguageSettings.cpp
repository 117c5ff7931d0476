// Choosing, applying and storing the interface language of a scene.
#include "game/settings/LanguageSettings.h"

#include "engine/app/AppServices.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Translations.h"
#include "engine/ui/WorldTextLabel.h"
#include "game/creature/RequiredLinks.h"

#include <algorithm>

namespace nc {

NC_COMPONENT(LanguageSettings, NC_OP(TranslateToEnglish), NC_OP(TranslateToFrench), NC_OP(TranslateToSpanish),
             NC_OP(TranslateToPortugales), NC_OP(TranslateToRussia), NC_OP(TranslateToGerman),
             NC_OP(SetPauseEnglishFontSize), NC_OP(SetPauseFrenchFontSize), NC_OP(SetPauseSpanishFontSize),
             NC_OP(SetPausePortagulsFontSize), NC_OP(SetPauseRussiaFontSize), NC_OP(SetPauseGermanFontSize),
             NC_OP(SetDeadScreenDefFont), NC_OP(SetDeadScreenFontRussiaSize),
             NC_OP(SetDeadScreenGermanFontSize), NC_OP(SetEnglishMainMenuFont), NC_OP(SetFrenchMainMenuFont),
             NC_OP(SetSpanishMainMenuFont), NC_OP(SetPortuglesMainMenuFont), NC_OP(SetRussiaMainMenuFont),
             NC_OP(SetGermanMainMenuFont))

namespace {

// An entry of a size table that keeps the size the label had when the scene started.
constexpr float kRec = -1.0f;
using Column = float[LanguageSettings::kLanguageCount];

void SetSize(ui::TextLabel* label, float size, float recorded) {
    label->fontSize = size == kRec ? recorded : size * LanguageSettings::kTableSizeScale;
}

// The key and the text of a label of either kind; nulls for any other component.
struct KeyedText {
    std::string* key = nullptr;
    std::string* text = nullptr;
};
KeyedText KeyedTextOf(Component& c) {
    if (auto* label = dynamic_cast<ui::TextLabel*>(&c)) return {&label->textKey, &label->text};
    if (auto* label = dynamic_cast<ui::WorldTextLabel*>(&c)) return {&label->textKey, &label->text};
    return {};
}

int LanguageOfCode(const std::string& code) {
    // Tested in this order, as the device reports one language; anything else reads English.
    static constexpr std::pair<const char*, int> kOrder[] = {{"de", LanguageSettings::kGerman},
                                                             {"fr", LanguageSettings::kFrench},
                                                             {"es", LanguageSettings::kSpanish},
                                                             {"pt", LanguageSettings::kPortuguese},
                                                             {"ru", LanguageSettings::kRussian}};
    for (const auto& [candidate, language] : kOrder)
        if (code == candidate) return language;
    return LanguageSettings::kEnglish;
}

}  // namespace

void LanguageSettings::OnCreate() {
    if (!LabelsLinked()) return;
    GatherTexts();
}

// The labels of each set the scene says it has; the language buttons may be absent.
bool LanguageSettings::LabelsLinked() {
    if (isPauseMenu && !RequireLinks(*this, {{"optionText", optionText},
                                             {"menuText", menuText},
                                             {"resumeText", resumeText},
                                             {"sensitivityText", sensitivityText},
                                             {"effectDecText", effectDecText},
                                             {"midQuText", midQuText},
                                             {"effectActText", effectActText}}))
        return false;
    if (isDeadMenu &&
        !RequireLinks(*this, {{"restartText", restartText}, {"mainmenuDeadText", mainmenuDeadText}}))
        return false;
    return !isMainMenu || RequireLinks(*this, {{"optionTxt", optionTxt},
                                               {"sensitivityTxt", sensitivityTxt},
                                               {"effectDecTxt", effectDecTxt},
                                               {"qualityBtnTxt", qualityBtnTxt},
                                               {"effectActTxt", effectActTxt},
                                               {"playBtnTxt", playBtnTxt}});
}

void LanguageSettings::GatherTexts() {
    std::vector<KeyedText> keyed;
    texts.clear();
    GetScene().ForEachObject(
        [&](SceneObject& o) {
            for (Component* c : o.GetComponents<Component>())
                if (const KeyedText k = KeyedTextOf(*c); k.key && !k.key->empty()) {
                    texts.push_back(c);
                    keyed.push_back(k);
                }
        },
        true);
    // Without translations (a tool's or a test's content) every language shows the labels as
    // written. Translations have every language's text for every English key; a key English lacks
    // shows itself, as the label already does.
    const auto* translations = Context().Find<ui::Translations>();
    for (int language = 0; language < kLanguageCount; ++language) {
        const ui::StringTable* table = translations ? translations->Find(kCodes[language]) : nullptr;
        if (translations && !table)
            Log::Error(std::string("translations: no ") + kCodes[language] + ".json; " + Owner().Path() +
                       ": LanguageSettings shows that language's labels as written");
        std::vector<std::string>& strings = Strings(language);
        strings.clear();
        for (const KeyedText& k : keyed) {
            const std::string* text = table ? table->Find(*k.key) : nullptr;
            strings.push_back(text ? *text : table ? *k.key : *k.text);
        }
    }
}

void LanguageSettings::OnStart() {
    RecordSizes();
    langIndex = ChooseLanguage();
    Translate(langIndex);
    if (ButtonActiveManager* button = Button(langIndex)) button->ActiveBtn();
}

void LanguageSettings::RecordSizes() {
    if (isPauseMenu) {
        optionfontDef = optionText->fontSize;
        resumefontDef = resumeText->fontSize;
        sensitivityfontDef = sensitivityText->fontSize;
        effectDecfontDef = effectDecText->fontSize;
        effectActfontDef = effectActText->fontSize;
        midQufontDef = midQuText->fontSize;
    }
    if (isDeadMenu) {
        restartFontDef = restartText->fontSize;
        mainMenuDeadFontDef = mainmenuDeadText->fontSize;
    }
    if (isMainMenu) {
        optionMenuTextFontDef = optionTxt->fontSize;
        sensitivityMenuTextFontDef = sensitivityTxt->fontSize;
        effectDecMenuTextFontDef = effectDecTxt->fontSize;
        qualityBtnMenuTextFontDef = qualityBtnTxt->fontSize;
        effectActMenuTextFontDef = effectActTxt->fontSize;
        playBtnMenuTextFontDef = playBtnTxt->fontSize;
    }
}

// The stored choice; on a first run, the device's language. Either way the translation that
// follows stores it at once, so a first run writes the store once, as every later start does, and
// a stored number that names no language (a damaged store, a later build's) reads German and is
// stored back as German.
int LanguageSettings::ChooseLanguage() {
    const Prefs& prefs = Context().Get<Prefs>();
    if (prefs.HasKey(kLangKey)) {
        const int stored = prefs.GetInt(kLangKey);
        return stored >= kEnglish && stored < kGerman ? stored : kGerman;
    }
    // Without the platform's services (a tool, a test) no device language is known: English.
    const auto* app = Context().Find<AppServices>();
    return app ? LanguageOfCode(app->SystemLanguage()) : kEnglish;
}

void LanguageSettings::Translate(int language) {
    const std::vector<std::string>& strings = Strings(language);
    for (std::size_t i = 0; i < std::min(texts.size(), strings.size()); ++i)
        if (texts[i]) *KeyedTextOf(*texts[i]).text = strings[i];
    if (isPauseMenu) SetPauseFontSize(language);
    if (isDeadMenu) SetDeadScreenFontSize(language);
    if (isMainMenu) SetMainMenuFontSize(language);
    // Labels of this scene shown for the first time later, and of the next scenes, are created in
    // this language.
    if (auto* translations = Context().Find<ui::Translations>()) translations->SetCurrent(kCodes[language]);
    Context().Get<Prefs>().SetInt(kLangKey, language);
}

void LanguageSettings::SetPauseFontSize(int language) {
    static constexpr Column kOption = {kRec, kRec, kRec, kRec, kRec, 18};
    static constexpr Column kMidQu = {kRec, kRec, kRec, kRec, 18, kRec};
    static constexpr Column kEffectAct = {kRec, kRec, kRec, kRec, 14, kRec};
    static constexpr Column kEffectDec = {kRec, 18, 19, kRec, 14, 17};
    static constexpr Column kResume = {kRec, kRec, kRec, kRec, kRec, 20};
    static constexpr Column kSensitivity = {kRec, kRec, kRec, kRec, kRec, 47};
    static constexpr Column kMenu = {20, 14, 14, 14, 12, 20};
    SetSize(optionText, kOption[language], optionfontDef);
    SetSize(midQuText, kMidQu[language], midQufontDef);
    SetSize(effectActText, kEffectAct[language], effectActfontDef);
    SetSize(effectDecText, kEffectDec[language], effectDecfontDef);
    SetSize(resumeText, kResume[language], resumefontDef);
    SetSize(sensitivityText, kSensitivity[language], sensitivityfontDef);
    SetSize(menuText, kMenu[language], menuText->fontSize);  // every entry is a size
}

void LanguageSettings::SetDeadScreenFontSize(int language) {
    static constexpr Column kRestart = {kRec, kRec, kRec, kRec, 11, 17};
    static constexpr Column kMainMenu = {kRec, kRec, kRec, kRec, 11, kRec};
    SetSize(restartText, kRestart[language], restartFontDef);
    SetSize(mainmenuDeadText, kMainMenu[language], mainMenuDeadFontDef);
}

void LanguageSettings::SetMainMenuFontSize(int language) {
    static constexpr Column kOption = {kRec, kRec, kRec, kRec, kRec, 18};
    static constexpr Column kSensitivity = {kRec, kRec, kRec, kRec, 35, 47};
    static constexpr Column kEffectDec = {kRec, 18, 18, kRec, 17, 17};
    static constexpr Column kQuality = {kRec, kRec, kRec, kRec, 12, kRec};
    static constexpr Column kEffectAct = {kRec, kRec, kRec, kRec, 17, kRec};
    static constexpr Column kPlay = {kRec, kRec, kRec, 20, kRec, kRec};
    SetSize(optionTxt, kOption[language], optionMenuTextFontDef);
    SetSize(sensitivityTxt, kSensitivity[language], sensitivityMenuTextFontDef);
    // Portuguese gives the effects-off label the effects-on label's starting size.
    SetSize(effectDecTxt, kEffectDec[language],
            language == kPortuguese ? effectActMenuTextFontDef : effectDecMenuTextFontDef);
    SetSize(qualityBtnTxt, kQuality[language], qualityBtnMenuTextFontDef);
    SetSize(effectActTxt, kEffectAct[language], effectActMenuTextFontDef);
    SetSize(playBtnTxt, kPlay[language], playBtnMenuTextFontDef);
}

std::vector<std::string>& LanguageSettings::Strings(int language) {
    std::vector<std::string>* const arrays[kLanguageCount] = {&LocalizationEnglish, &LocalizationFrench,
                                                              &LocalizationSpanish, &LocalizationPortugales,
                                                              &LocalizationRussia,  &LocalizationGerman};
    return *arrays[language];
}

ButtonActiveManager* LanguageSettings::Button(int language) const {
    ButtonActiveManager* const buttons[kLanguageCount] = {englishBtn,   frenchBtn, spanishBtn,
                                                          portagulsBtn, russiaBtn, germanBtn};
    return buttons[language];
}

}  // namespace nc
