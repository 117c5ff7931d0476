// The maze run headless builds its navigation mesh once into the preferences folder's cache, and
// the next run finds it there.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace nc::e2e {
namespace {

// A missing folder gives an empty list, where the iterator alone would throw. The iteration order
// is unspecified, so comparing two results is sound only for a single file, which the test asserts
// first.
std::vector<std::filesystem::path> CacheFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::exists(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
    return files;
}

TEST(NavigationRunTest, TheMazeMeshIsBuiltOnceAndThenReadFromTheCache) {
    // The process id keeps test processes running side by side out of each other's cache.
    const std::filesystem::path prefs =
        std::filesystem::path(NC_TEST_TMP) / ("nav-prefs-" + std::to_string(getpid()));
    // Process ids get reused, and a leftover cache would let the first run read the mesh instead
    // of building it.
    std::filesystem::remove_all(prefs);
    const std::vector<std::string> args = {"--headless", "--scene", "3",           "--frames",
                                           "3",          "--prefs", prefs.string()};

    const RunResult first = RunGame(args);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.err.find("[error]"), std::string::npos) << first.err;
    const auto files = CacheFiles(prefs / "navcache");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].filename().string().starts_with("backroom-")) << files[0];
    // Taken between the runs: a second run that rebuilt the mesh under the same name would leave
    // the list equal but move this time.
    const auto written = std::filesystem::last_write_time(files[0]);

    // Same arguments, so the same scene and preferences folder; only the cache now being filled
    // differs.
    const RunResult second = RunGame(args);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.err.find("navigation cache"), std::string::npos) << second.err;
    EXPECT_EQ(CacheFiles(prefs / "navcache"), files);
    EXPECT_EQ(std::filesystem::last_write_time(files[0]), written) << "read, not written again";
    std::filesystem::remove_all(prefs);
}

}  // namespace
}  // namespace nc::e2e
