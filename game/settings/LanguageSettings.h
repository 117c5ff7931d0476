// The scene's interface language: every keyed label of the scene switched to one of the six
// languages, the per-language font sizes of the pause menu, main menu and death screen, and the
// choice kept in the preference store (on a first run, the device's language).
#pragma once

#include "engine/core/Object.h"
#include "engine/ui/TextLabel.h"
#include "game/settings/ButtonActiveManager.h"

#include <string>
#include <vector>

namespace nc {

class LanguageSettings : public Component {
    NC_COMPONENT_BODY(LanguageSettings)
public:
    // Gathered when the scene is created, never written in scenes: every text label and world text
    // label of the scene that names a key, in scene order, hidden ones included. The six string
    // arrays are the translations' texts for those keys, entry i for label i.
    NC_FIELD(std::vector<Component*>, texts);
    NC_FIELD(std::vector<std::string>, LocalizationEnglish);
    NC_FIELD(std::vector<std::string>, LocalizationFrench);
    NC_FIELD(std::vector<std::string>, LocalizationSpanish);
    NC_FIELD(std::vector<std::string>, LocalizationPortugales);
    NC_FIELD(std::vector<std::string>, LocalizationRussia);
    NC_FIELD(std::vector<std::string>, LocalizationGerman);
    NC_FIELD(ButtonActiveManager*, englishBtn) = nullptr;
    NC_FIELD(ButtonActiveManager*, frenchBtn) = nullptr;
    NC_FIELD(ButtonActiveManager*, spanishBtn) = nullptr;
    NC_FIELD(ButtonActiveManager*, portagulsBtn) = nullptr;
    NC_FIELD(ButtonActiveManager*, russiaBtn) = nullptr;
    NC_FIELD(ButtonActiveManager*, germanBtn) = nullptr;
    // Pause menu.
    NC_FIELD(ui::TextLabel*, optionText) = nullptr;
    NC_FIELD(ui::TextLabel*, menuText) = nullptr;
    NC_FIELD(ui::TextLabel*, resumeText) = nullptr;
    NC_FIELD(ui::TextLabel*, sensitivityText) = nullptr;
    NC_FIELD(ui::TextLabel*, effectDecText) = nullptr;
    NC_FIELD(ui::TextLabel*, midQuText) = nullptr;
    NC_FIELD(ui::TextLabel*, effectActText) = nullptr;
    NC_FIELD(float, optionfontDef) = 0.0f;
    NC_FIELD(float, resumefontDef) = 0.0f;
    NC_FIELD(float, sensitivityfontDef) = 0.0f;
    NC_FIELD(float, effectDecfontDef) = 0.0f;
    NC_FIELD(float, effectActfontDef) = 0.0f;
    NC_FIELD(float, midQufontDef) = 0.0f;
    // Death screen.
    NC_FIELD(ui::TextLabel*, restartText) = nullptr;
    NC_FIELD(ui::TextLabel*, mainmenuDeadText) = nullptr;
    NC_FIELD(float, restartFontDef) = 0.0f;
    NC_FIELD(float, mainMenuDeadFontDef) = 0.0f;
    // Main menu.
    NC_FIELD(ui::TextLabel*, optionTxt) = nullptr;
    NC_FIELD(ui::TextLabel*, sensitivityTxt) = nullptr;
    NC_FIELD(ui::TextLabel*, effectDecTxt) = nullptr;
    NC_FIELD(ui::TextLabel*, qualityBtnTxt) = nullptr;
    NC_FIELD(ui::TextLabel*, effectActTxt) = nullptr;
    NC_FIELD(ui::TextLabel*, playBtnTxt) = nullptr;
    NC_FIELD(float, optionMenuTextFontDef) = 0.0f;
    NC_FIELD(float, sensitivityMenuTextFontDef) = 0.0f;
    NC_FIELD(float, effectDecMenuTextFontDef) = 0.0f;
    NC_FIELD(float, qualityBtnMenuTextFontDef) = 0.0f;
    NC_FIELD(float, effectActMenuTextFontDef) = 0.0f;
    NC_FIELD(float, playBtnMenuTextFontDef) = 0.0f;
    NC_FIELD(bool, isPauseMenu) = false;
    NC_FIELD(bool, isMainMenu) = false;
    NC_FIELD(bool, isDeadMenu) = false;
    NC_FIELD(int, langIndex) = 0;

    static constexpr const char* kLangKey = "lang";
    // The per-language size tables are written for a canvas whose button labels are 20; ours are 46
    // on the 1920x1080 reference. Every entry is scaled by this one factor, which keeps the tables'
    // ratios and puts their smallest size (11) at 17 px on a 1280x720 screen.
    static constexpr float kTableSizeScale = 2.3f;
    enum Language { kEnglish, kFrench, kSpanish, kPortuguese, kRussian, kGerman, kLanguageCount };
    // The translations' file name of each language ("fr" for translations/fr.json).
    static constexpr const char* kCodes[kLanguageCount] = {"en", "fr", "es", "pt", "ru", "de"};

    void OnCreate() override;
    void OnStart() override;

    void TranslateToEnglish() { Translate(kEnglish); }
    void TranslateToFrench() { Translate(kFrench); }
    void TranslateToSpanish() { Translate(kSpanish); }
    void TranslateToPortugales() { Translate(kPortuguese); }
    void TranslateToRussia() { Translate(kRussian); }
    void TranslateToGerman() { Translate(kGerman); }

    void SetPauseEnglishFontSize() { SetPauseFontSize(kEnglish); }
    void SetPauseFrenchFontSize() { SetPauseFontSize(kFrench); }
    void SetPauseSpanishFontSize() { SetPauseFontSize(kSpanish); }
    void SetPausePortagulsFontSize() { SetPauseFontSize(kPortuguese); }
    void SetPauseRussiaFontSize() { SetPauseFontSize(kRussian); }
    void SetPauseGermanFontSize() { SetPauseFontSize(kGerman); }

    void SetDeadScreenDefFont() { SetDeadScreenFontSize(kEnglish); }
    void SetDeadScreenFontRussiaSize() { SetDeadScreenFontSize(kRussian); }
    void SetDeadScreenGermanFontSize() { SetDeadScreenFontSize(kGerman); }

    void SetEnglishMainMenuFont() { SetMainMenuFontSize(kEnglish); }
    void SetFrenchMainMenuFont() { SetMainMenuFontSize(kFrench); }
    void SetSpanishMainMenuFont() { SetMainMenuFontSize(kSpanish); }
    void SetPortuglesMainMenuFont() { SetMainMenuFontSize(kPortuguese); }
    void SetRussiaMainMenuFont() { SetMainMenuFontSize(kRussian); }
    void SetGermanMainMenuFont() { SetMainMenuFontSize(kGerman); }

private:
    bool LabelsLinked();
    void GatherTexts();
    void RecordSizes();
    int ChooseLanguage();
    void Translate(int language);
    void SetPauseFontSize(int language);
    void SetDeadScreenFontSize(int language);
    void SetMainMenuFontSize(int language);
    std::vector<std::string>& Strings(int language);
    ButtonActiveManager* Button(int language) const;
};

}  // namespace nc
