// nightcall-wiring: shows where the game's behaviour is wired in its scene data, and checks it.
#include "Wiring.h"

#include "engine/core/TypeRegistry.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kHelp =
    "usage: nightcall-wiring [--content DIR] (--describe SCENE | --who-calls Type.Operation | --check)\n"
    "\n"
    "  --describe SCENE      every link of every object and every event call of one scene, its\n"
    "                        prefabs included (a build index, a name from the catalogue, or a\n"
    "                        scene file under the content folder)\n"
    "  --who-calls Type.Op   every call of that operation in every scene and the prefabs they\n"
    "                        use: interface events, cutscene calls and animation clip events\n"
    "  --check               loads every scene of the catalogue and names, with file and object,\n"
    "                        each call of an unknown operation or with a wrong argument and each\n"
    "                        link that resolves to nothing; exits with 1 if there is one\n"
    "  --content DIR         read game content from DIR instead of the built-in folder\n"
    "  --help                this text\n";

using nc::wiring::SceneWiring;

// Problems go to stderr while links and calls go to stdout, so piped output holds the wiring
// alone.
void PrintProblems(const SceneWiring& wiring) {
    for (const std::string& problem : wiring.problems) std::fprintf(stderr, "%s\n", problem.c_str());
}

// Returns 2 when the argument names no scene, 1 when the scene was read but has problems, and 0
// otherwise. Links and calls are printed before the problems, so whatever was read still shows
// when the result is 1.
int Describe(const std::filesystem::path& root, const std::string& argument) {
    std::string file, error;
    if (!nc::wiring::ResolveSceneArgument(root, argument, file, error)) {
        std::fprintf(stderr, "nightcall-wiring: %s\n", error.c_str());
        return 2;
    }
    const SceneWiring wiring = nc::wiring::ReadSceneWiring(root, file);
    std::printf("%s\nlinks:\n", file.c_str());
    for (const auto& link : wiring.links) std::printf("  %s\n", nc::wiring::FormatLink(link).c_str());
    std::printf("calls:\n");
    for (const auto& call : wiring.calls) std::printf("  %s\n", nc::wiring::FormatCall(call).c_str());
    PrintProblems(wiring);
    return wiring.problems.empty() ? 0 : 1;
}

// Calls `visit` with the wiring of each scene of the catalogue, in build order.
template <class Visit>
bool EachScene(const std::filesystem::path& root, Visit&& visit) {
    std::vector<std::string> files;
    std::string error;
    if (!nc::wiring::CatalogueScenes(root, files, error)) {
        std::fprintf(stderr, "nightcall-wiring: %s\n", error.c_str());
        return false;
    }
    // Each wiring is a temporary that dies after its visit, so a visitor must copy whatever it
    // wants to keep. A scene's own problems don't stop the loop or change the result; false means
    // only that the catalogue could not be read.
    for (const std::string& file : files) visit(nc::wiring::ReadSceneWiring(root, file));
    return true;
}

// Splits the key at its first dot, so "SoundSource.Play" gives type "SoundSource" and operation
// "Play". Finding no calls still returns 0; a key that is not registered returns 2.
int WhoCalls(const std::filesystem::path& root, const std::string& key) {
    const std::size_t dot = key.find('.');
    const nc::TypeInfo* type =
        dot == std::string::npos ? nullptr : nc::Registry::FindType(key.substr(0, dot));
    // A key without a dot leaves the type null, and the short circuit then skips the operation
    // lookup, where adding 1 to npos would wrap to 0 and take the whole key as the operation.
    if (!type || !type->FindOp(key.substr(dot + 1))) {
        std::fprintf(stderr, "nightcall-wiring: '%s' is no registered Type.Operation\n", key.c_str());
        return 2;
    }
    const std::string op = key.substr(dot + 1);
    bool clean = true, found = false;
    const bool listed = EachScene(root, [&](const SceneWiring& wiring) {
        // Starts afresh for each scene, so the file name is printed once, above its first match,
        // and scenes without a match print no heading. `found` spans all scenes.
        bool named = false;
        for (const auto& call : wiring.calls) {
            if (call.type != type->name || call.op != op) continue;
            if (!named) std::printf("%s\n", wiring.file.c_str());
            named = found = true;
            std::printf("  %s\n", nc::wiring::FormatCall(call).c_str());
        }
        PrintProblems(wiring);
        clean = clean && wiring.problems.empty();
    });
    if (listed && !found) std::printf("no scene calls %s (code may still call it)\n", key.c_str());
    return listed && clean ? 0 : 1;
}

// Returns 1 both for an unreadable catalogue, which EachScene has already reported, and for any
// problem in a scene.
int Check(const std::filesystem::path& root) {
    std::size_t scenes = 0, problems = 0;
    const bool listed = EachScene(root, [&](const SceneWiring& wiring) {
        ++scenes;
        problems += wiring.problems.size();
        PrintProblems(wiring);
    });
    if (!listed) return 1;
    std::printf("%zu scenes checked, %zu problem%s\n", scenes, problems, problems == 1 ? "" : "s");
    return problems == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The mode runs only after the loop, so --content works before or after it, and the last one
    // given wins.
    std::filesystem::path root = NC_CONTENT_DIR;
    std::string mode, value;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool takesValue = arg == "--describe" || arg == "--who-calls" || arg == "--content";
        // Guards both `argv[++i]` reads below. The next argument is taken whatever it looks like:
        // "--describe --check" describes a scene called "--check".
        if (takesValue && (i + 1 >= argc || argv[i + 1][0] == '\0')) {
            std::fprintf(stderr, "nightcall-wiring: %s needs a value\n%s", arg.c_str(), kHelp);
            return 2;
        }
        if (arg == "--help") {
            std::printf("%s", kHelp);
            return 0;
        } else if (arg == "--content") {
            root = argv[++i];
        } else if ((arg == "--describe" || arg == "--who-calls" || arg == "--check") && mode.empty()) {
            // Only one mode is accepted; a second one falls through to the "unexpected" error.
            mode = arg;
            if (takesValue) value = argv[++i];
        } else {
            std::fprintf(stderr, "nightcall-wiring: unexpected '%s'\n%s", arg.c_str(), kHelp);
            return 2;
        }
    }
    if (mode == "--describe") return Describe(root, value);
    if (mode == "--who-calls") return WhoCalls(root, value);
    if (mode == "--check") return Check(root);
    std::fprintf(stderr, "%s", kHelp);
    return 2;
}
