// The bake tool's core on a tiny room: the same bytes whatever the thread count, and shadows where
// geometry stands between a light and a surface.
#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "tools/lightmap-baker/LightmapBaker.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace nc::test {
namespace {

// The object list is left open after the lamp so that the wall can be appended, and the final "]}"
// closes the list and the scene. The two rooms differ by that one object alone, so a change in the
// floor's brightness comes from the wall.
std::string Room(bool withWall) {
    std::string text = R"({"name": "room", "objects": [
        {"name": "Settings", "components": [{"type": "RenderSettings", "lightmaps": "lightmaps/room.json",
                                             "lightmapTexelsPerMetre": 6, "ambientLight": [0.05, 0.05, 0.05, 1]}]},
        {"name": "Floor", "position": [0, -0.05, 0], "scale": [4, 0.1, 4], "components": [
            {"type": "MeshRenderer", "mesh": "box", "lightmapStatic": true,
             "materials": [{"shader": "lit", "_Color": [0.8, 0.7, 0.5]}]}]},
        {"name": "Lamp", "position": [0, 1.2, -1.2], "components": [
            {"type": "Light", "bake": "baked", "intensity": 3, "range": 8}]})";
    // The wall is centred at z 0 and the lamp hangs at z -1.2, so the floor beyond the wall loses
    // its direct light while the lamp's own side keeps it.
    if (withWall)
        text += R"(, {"name": "Wall", "position": [0, 1, 0], "scale": [4, 2, 0.2], "components": [
            {"type": "MeshRenderer", "mesh": "box", "lightmapStatic": true, "materials": [{"shader": "lit"}]}]})";
    return text + "]}";
}

class LightmapBakeTest : public ::testing::Test {
protected:
    // The test's name and the process id together keep tests that run at the same time in separate
    // processes out of each other's folder.
    LightmapBakeTest()
        : folder(std::filesystem::path(NC_TEST_TMP) /
                 ("bake-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  "-" + std::to_string(getpid()))) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    ~LightmapBakeTest() override { std::filesystem::remove_all(folder); }

    // Takes scene text through parsing, instantiation and EndLoad before baking. The sample counts
    // are fixed, so bakes of the same text differ in their thread count alone.
    BakeResult Bake(const std::string& text, int threads) {
        SceneData data;
        std::string error;
        EXPECT_TRUE(ParseSceneText(folder, "scenes/room.json", text, data, error)) << error;
        std::unique_ptr<Scene> scene = InstantiateScene(engine.Context(), data, error);
        EXPECT_TRUE(scene) << error;
        scene->EndLoad();
        BakeSettings settings;
        settings.threads = threads;
        settings.shadowSamples = 6;
        settings.bounceSamples = 12;
        BakeResult result;
        EXPECT_TRUE(BakeLightmaps(*scene, "lightmaps/room.json", settings, result, error)) << error;
        return result;
    }
    // Returns the record's bytes followed by those of the first atlas file. Each caller passes its
    // own name, so the second bake is written beside the first and does not overwrite it.
    std::string Written(const BakeResult& bake, const std::string& name) {
        const std::filesystem::path root = folder / name;
        std::string error;
        EXPECT_TRUE(WriteBake(bake, root, "lightmaps/room.json", error)) << error;
        std::string bytes;
        for (const std::string& file : {std::string("lightmaps/room.json"), bake.record.atlases.front()}) {
            std::ifstream in(root / file, std::ios::binary);
            bytes.append(std::istreambuf_iterator<char>(in), {});
        }
        return bytes;
    }
    // The mean of one channel over a renderer's rectangle of its atlas.
    static double MeanOver(const BakeResult& bake, const std::string& path) {
        for (const LightmapRecord::Entry& e : bake.record.renderers) {
            if (e.path != path) continue;
            const Image& atlas = bake.atlases[static_cast<std::size_t>(e.index)];
            // The rectangle is stored as shares of the atlas, size in x and y and origin in z and
            // w. In an atlas 64 wide, z 0.25 and x 0.5 give x0 16 and w 32.
            const int x0 = static_cast<int>(e.scaleOffset.z * atlas.width),
                      w = static_cast<int>(e.scaleOffset.x * atlas.width);
            const int y0 = static_cast<int>(e.scaleOffset.w * atlas.height),
                      h = static_cast<int>(e.scaleOffset.y * atlas.height);
            double sum = 0.0;
            // The rectangle's rows count from the opposite end to Pixel's, hence the flip: at
            // height 64, y 0 reads row 63.
            for (int y = y0; y < y0 + h; ++y)
                for (int x = x0; x < x0 + w; ++x) sum += atlas.Pixel(x, atlas.height - 1 - y)[1];
            return sum / (w * h);
        }
        // The failure has to be recorded here, because a returned 0 would pass as a very dark
        // floor in the check on the walled room.
        ADD_FAILURE() << "no bake for " << path;
        return 0.0;
    }

    std::filesystem::path folder;
    Engine engine{NC_TEST_TMP};
};

TEST_F(LightmapBakeTest, TheSameRoomBakesToTheSameBytesOnAnyNumberOfThreads) {
    const BakeResult one = Bake(Room(true), 1);
    const BakeResult two = Bake(Room(true), 2);
    // Written reads the front atlas alone, so the byte comparison covers the whole bake only while
    // there is exactly one.
    ASSERT_EQ(one.atlases.size(), 1u);
    EXPECT_EQ(one.record.renderers.size(), 2u);
    EXPECT_GT(one.texels, 0);
    EXPECT_EQ(Written(one, "one"), Written(two, "two"));
}

TEST_F(LightmapBakeTest, AWallBetweenTheLampAndTheFloorDarkensTheFloor) {
    const double open = MeanOver(Bake(Room(false), 2), "Floor");
    const double walled = MeanOver(Bake(Room(true), 2), "Floor");
    EXPECT_GT(open, 20.0);  // lit at all
    // The floor has to lose more than a tenth of its mean: an open value of 50 needs a walled one
    // below 45. Both bakes use two threads, so only the wall differs.
    EXPECT_LT(walled, open * 0.9);
}

}  // namespace
}  // namespace nc::test
