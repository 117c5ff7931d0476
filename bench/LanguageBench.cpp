// What the six languages cost: reading and checking the translations folder at start, and one
// switch of the main menu's language (every keyed label's text and the sized labels).
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/QualitySettings.h"
#include "engine/ui/Translations.h"
#include "game/settings/LanguageSettings.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace nc::bench {
namespace {

// Times reading the translations folder and switching the main menu's language. The first
// benchmark fills a new Translations from disk each round, then looks up one language. The second
// loads the translations once, provides them with the other services, loads scene 1 and then flips
// its LanguageSettings between Russian and English. A failed load in either ends the whole process
// through Fail, so no figures come from a half-loaded state.
[[noreturn]] void Fail(const std::string& error) {
    std::fprintf(stderr, "bench: languages: %s\n", error.c_str());
    std::exit(1);
}

void BM_Language_LoadTranslations(benchmark::State& state) {
    for (auto _ : state) {
        ui::Translations translations;
        std::string error;
        if (!translations.Load(NC_CONTENT_DIR "/translations", error)) Fail(error);
        benchmark::DoNotOptimize(translations.Find("de"));
    }
}
BENCHMARK(BM_Language_LoadTranslations)->Unit(benchmark::kMicrosecond);

void BM_Language_SwitchMainMenu(benchmark::State& state) {
    Engine engine{NC_CONTENT_DIR};
    ui::Translations translations;
    Prefs prefs{""};  // in memory only
    QualitySettings quality;
    Time clock;
    Input input{clock};
    std::string error;
    if (!translations.Load(NC_CONTENT_DIR "/translations", error)) Fail(error);
    // The services go into the context before the scene is loaded, so that its components can find
    // them there.
    engine.Context().Provide<ui::Translations>(&translations);
    engine.Context().Provide<Prefs>(&prefs);
    engine.Context().Provide<QualitySettings>(&quality);
    engine.Context().Provide<Input>(&input);
    // Matches the false that russian starts with, so the first timed switch is already a real
    // change.
    prefs.SetInt(LanguageSettings::kLangKey, LanguageSettings::kEnglish);
    if (!engine.LoadCatalogue(error) || !engine.LoadSceneNow(1, error)) Fail(error);
    LanguageSettings* language = engine.ActiveScene()->ComponentsOf<LanguageSettings>().front();
    // No frame is run in this benchmark, so OnStart is called directly, before the first switch.
    language->OnStart();
    bool russian = false;
    for (auto _ : state) {
        russian = !russian;
        if (russian)
            language->TranslateToRussia();
        else
            language->TranslateToEnglish();
    }
    // Counts one item per entry in texts, so the rate is labels per second, not switches.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(language->texts.size()));
}
BENCHMARK(BM_Language_SwitchMainMenu)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace nc::bench
