// Where the game looks for its content: named, installed beside the program, or the source tree's.
#include "app/ContentFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace nc {
namespace {

namespace fs = std::filesystem;

TEST(ContentFolderTest, FollowsTheNamedFolderThenTheProgramsPrefixThenTheBuildTree) {
    const fs::path base = fs::path(NC_TEST_TMP) / ("content-folder-" + std::to_string(::getpid()));
    fs::remove_all(base);
    for (const char* folder : {"usr/games", "usr/share/nightcall", "opt/nc/bin", "opt/nc/share/nightcall",
                               "build/app", "build/tools/wiring", "bare/games", "src/content"})
        fs::create_directories(base / folder);
    const fs::path source = base / "src/content";
    const fs::path build = base / "build";
    const struct {
        const char* what;
        fs::path named;
        fs::path program;
        fs::path expected;
    } cases[] = {
        {"--content wins over an installed folder", base / "mine", base / "usr/games", base / "mine"},
        {"installed in games/", "", base / "usr/games", base / "usr/share/nightcall"},
        {"installed in bin/, the folder given with a trailing slash", "", base / "opt/nc/bin/",
         base / "opt/nc/share/nightcall"},
        {"run in the build tree", "", base / "build/app", source},
        {"a program deeper in the build tree", "", base / "build/tools/wiring", source},
        // Installed without its content: the error names the folder it should be in, and the
        // source tree is never read behind the player's back.
        {"installed without content", "", base / "bare/games", base / "bare/share/nightcall"},
        {"the program's folder unknown", "", "", source},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindContentFolder({c.named, c.program, build, source}), c.expected) << c.what;
    }
    fs::remove_all(base);
}

}  // namespace
}  // namespace nc
