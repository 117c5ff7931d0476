// nightcall-bake-lightmaps: bakes every scene of the catalogue whose RenderSettings names lightmaps.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/render/RenderSettings.h"
#include "tools/lightmap-baker/LightmapBaker.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// Parses the options, loads the catalogue through one engine, then takes the scenes one at a time:
// parse, instantiate, finish loading, find the record path, bake, write. A scene with no record
// path is passed over, while the first error ends the run, leaving later scenes unbaked. The exit
// code is 0 on success or --help, 1 when the work fails and 2 for bad arguments.
const char* const kUsage =
    "usage: nightcall-bake-lightmaps [--content DIR] [--threads N] [--scene NAME]\n"
    "Bakes the lightmaps of every scene whose RenderSettings names a record (or only NAME), into\n"
    "the content folder (default: the built-in one). tools/bake-lightmaps builds and runs this.\n";

int Fail(const std::string& message) {
    std::fprintf(stderr, "nightcall-bake-lightmaps: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path content = NC_CONTENT_DIR;
    std::string only;
    nc::BakeSettings settings;
    // hardware_concurrency may return 0 when the count is unknown, so the floor of 1 keeps the
    // default usable.
    settings.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An empty value counts as missing, so `--scene ""` ends in the usage text instead of
        // quietly selecting every scene.
        const bool hasValue = i + 1 < argc && argv[i + 1][0] != '\0';
        if (arg == "--content" && hasValue) {
            content = argv[++i];
        } else if (arg == "--threads" && hasValue) {
            settings.threads = std::atoi(argv[++i]);
            // atoi gives 0 for text that doesn't start with a number, so "abc" is refused here
            // just like "0" or "-2".
            if (settings.threads < 1) return Fail("--threads takes a whole number from 1");
        } else if (arg == "--scene" && hasValue) {
            only = argv[++i];
        } else {
            std::fputs(kUsage, arg == "--help" ? stdout : stderr);
            return arg == "--help" ? 0 : 2;
        }
    }

    nc::Engine engine(content);
    std::string error;
    if (!engine.LoadCatalogue(error)) return Fail(error);
    int baked = 0;
    for (const nc::SceneEntry& entry : engine.Catalogue()) {
        if (!only.empty() && entry.name != only) continue;
        nc::SceneData data;
        if (!nc::ParseSceneFile(content, entry.file, data, error)) return Fail(error);
        std::unique_ptr<nc::Scene> scene = nc::InstantiateScene(engine.Context(), data, error);
        if (!scene) return Fail(error);
        // Must come before the bake, which would otherwise miss that geometry.
        scene->EndLoad();  // builders make their geometry here, exactly as in the game
        std::string record;
        // With several active settings naming a record, the last one visited wins.
        for (nc::RenderSettings* s : scene->ComponentsOf<nc::RenderSettings>())
            if (s->IsActiveAndEnabled() && !s->lightmaps.empty()) record = s->lightmaps;
        if (record.empty()) continue;
        nc::BakeResult result;
        if (!nc::BakeLightmaps(*scene, record, settings, result, error) ||
            !nc::WriteBake(result, content, record, error))
            return Fail(entry.file + ": " + error);
        std::printf("%s: %lld texels in %zu atlases, %zu renderers -> %s\n", entry.name.c_str(),
                    result.texels, result.atlases.size(), result.record.renderers.size(), record.c_str());
        ++baked;
    }
    // Baking nothing is a failure, so a misspelt --scene name can't pass for success.
    if (baked == 0)
        return Fail(only.empty() ? "no scene names lightmaps" : "no scene '" + only + "' names lightmaps");
    return 0;
}
